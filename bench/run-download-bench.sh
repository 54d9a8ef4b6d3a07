#!/usr/bin/env bash
# Compares our download with verification against curl followed by md5sum, on
# a loopback nginx, over HTTP and HTTPS; then our download of a signed release
# (MD5 and SHA-256 of the same pass, size cap) against curl followed by
# sha256sum over HTTP; then our checksum against md5sum; then our peak memory
# for two file sizes. Run by hand after scripts/build.sh:
#   bash bench/run-download-bench.sh [SIZE_MIB] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench-helpers.sh

size_mib="${1:-1024}"
rounds="${2:-5}"
bench=build/bin/download_bench
[ -x "$bench" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }

work=$(mktemp -d /var/tmp/updater-bench.XXXXXX)
chmod 755 "$work" # nginx workers read the files as an unprivileged user
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

mkdir -p "$work/root" "$work/logs" "$work/dl"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/root/file.bin"
expected=$(md5sum "$work/root/file.bin" | cut -d' ' -f1)
expected_sha256=$(sha256sum "$work/root/file.bin" | cut -d' ' -f1)
bash tests/fixtures/make-test-certs.sh "$work/pki" >/dev/null

http_port=$(free_port)
https_port=$(free_port)
{
  nginx_head "$work"
  cat <<CONF
  sendfile on;
  server { listen 127.0.0.1:$http_port; root $work/root; }
  server { listen 127.0.0.1:$https_port ssl; root $work/root;
           ssl_certificate $work/pki/localhost.pem; ssl_certificate_key $work/pki/localhost.key; }
}
CONF
} > "$work/nginx.conf"
nginx -p "$work/" -c "$work/nginx.conf" &
nginx_pid=$!
sleep 1

export SSL_CERT_FILE="$work/pki/ca.pem"
seconds() { sed -n 's/.*seconds=\([0-9.e+-]*\).*/\1/p'; }
now() { date +%s.%N; }

run_ours() { # url [sha256 size]
  rm -f "$work/dl/ours.bin"
  "$bench" download "$1" "$work/dl/ours.bin" "$expected" "${@:2}" | tee -a "$work/ours.log" | seconds
}
run_curl() { # url sum_program
  rm -f "$work/dl/curl.bin"
  local start; start=$(now)
  curl -s --cacert "$work/pki/ca.pem" -o "$work/dl/curl.bin" "$1"
  "$2" "$work/dl/curl.bin" >/dev/null
  echo "$(now) - $start" | bc
}

report() { # label peer ours_file curl_file
  local ours curl
  ours=$(median < "$3"); curl=$(median < "$4")
  printf '%-8s ours %.3f s   %s %.3f s   ratio %.3f\n' "$1" "$ours" "$2" "$curl" "$(echo "$ours / $curl" | bc -l)"
}

compare() { # label url sum_program [sha256 size]
  : > "$work/$1.ours"; : > "$work/$1.curl"
  for _ in $(seq "$rounds"); do
    run_ours "$2" "${@:4}" >> "$work/$1.ours"
    run_curl "$2" "$3" >> "$work/$1.curl"
  done
  report "$1" "curl+$3" "$work/$1.ours" "$work/$1.curl"
}

compare http "http://127.0.0.1:$http_port/file.bin" md5sum
compare https "https://127.0.0.1:$https_port/file.bin" md5sum
compare signed "http://127.0.0.1:$http_port/file.bin" sha256sum "$expected_sha256" "$(stat -c %s "$work/root/file.bin")"

: > "$work/sum.ours"; : > "$work/sum.md5"
for _ in $(seq "$rounds"); do
  "$bench" checksum "$work/root/file.bin" | seconds >> "$work/sum.ours"
  start=$(now); md5sum "$work/root/file.bin" >/dev/null; echo "$(now) - $start" | bc >> "$work/sum.md5"
done
ours=$(median < "$work/sum.ours"); md5=$(median < "$work/sum.md5")
printf 'checksum ours %.3f s   md5sum %.3f s   ratio %.3f\n' "$ours" "$md5" "$(echo "$ours / $md5" | bc -l)"

rm -f "$work/dl/ours.bin"
peak_big=$("$bench" download "http://127.0.0.1:$http_port/file.bin" "$work/dl/ours.bin" "$expected" | sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p')
head -c $((64 * 1024 * 1024)) "$work/root/file.bin" > "$work/root/small.bin"
small_md5=$(md5sum "$work/root/small.bin" | cut -d' ' -f1)
rm -f "$work/dl/small.bin"
peak_small=$("$bench" download "http://127.0.0.1:$http_port/small.bin" "$work/dl/small.bin" "$small_md5" | sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p')
echo "peak memory: ${peak_small} KiB for 64 MiB, ${peak_big} KiB for ${size_mib} MiB"
