#!/usr/bin/env bash
# Fetches one Debian source package at an exact version through a private apt
# state folder (the machine's apt configuration is never changed) and unpacks
# it with its Debian patches applied.
# When the mirror has no .dsc for that version (it happens for superseded
# security updates), the upstream tarball from the package's pool is enough.
# Usage: fetch-source.sh <source> <version> <unpack-dir> [tar member pattern...]
# The patterns unpack only part of the upstream tarball (no Debian patches).
# Needs APT_DIR: the private apt folder made by build-dependencies.sh.
set -euo pipefail

source_name=$1 version=$2 unpack_dir=$3
shift 3
members=("$@")

apt_options=(
  -o Dir::Etc::SourceList="$APT_DIR/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$APT_DIR/lists"
  -o Dir::Cache="$APT_DIR/cache"
  -o Debug::NoLocking=1
  -o APT::Sandbox::User=root
)
upstream=${version#*:}
upstream=${upstream%-*}
download_dir="$APT_DIR/sources/${source_name}_${version//:/%3a}"
mkdir -p "$download_dir"

orig_tarball() {
  ls "$download_dir/${source_name}_${upstream}".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1
}

download_with_apt() {
  (cd "$download_dir" && apt-get "${apt_options[@]}" -qq source --download-only \
      --only-source "$source_name=$version" >/dev/null 2>&1)
}

# The pool folders of the package, from any version the index knows.
pool_urls() {
  local directory uri
  apt-cache "${apt_options[@]}" showsrc --only-source "$source_name" 2>/dev/null |
    sed -n 's/^Directory: //p' | sort -u | while read -r directory; do
      awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break }}' \
          "$APT_DIR/sources.list" | sort -u | while read -r uri; do
        echo "${uri%/}/$directory"
      done
    done
}

download_upstream_tarball() {
  local url extension name
  for url in $(pool_urls); do
    for extension in xz gz bz2; do
      name="${source_name}_${upstream}.orig.tar.$extension"
      if curl -fsL --retry 3 -o "$download_dir/$name.part" "$url/$name"; then
        mv "$download_dir/$name.part" "$download_dir/$name"
        return 0
      fi
      rm -f "$download_dir/$name.part"
    done
  done
  echo "No source for $source_name $version on the mirror" >&2
  return 1
}

dsc="$download_dir/${source_name}_${version#*:}.dsc"
if [ ! -f "$dsc" ] && [ -z "$(orig_tarball)" ]; then
  if ! download_with_apt; then
    echo "No .dsc for $source_name $version on the mirror; using the upstream tarball" >&2
    rm -f "$dsc"
    [ -n "$(orig_tarball)" ] || download_upstream_tarball
  fi
fi

rm -rf "$unpack_dir"
if [ -f "$dsc" ] && [ ${#members[@]} -eq 0 ]; then
  dpkg-source --no-check -x "$dsc" "$unpack_dir" >/dev/null
else
  mkdir -p "$unpack_dir"
  tar -xf "$(orig_tarball)" -C "$unpack_dir" --strip-components=1 --wildcards "${members[@]}"
fi
