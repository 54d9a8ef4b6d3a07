#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a real update:
#   installs what is missing, builds only the programs it runs (not the
#   tests), publishes release 2.0.0 of a small sample product, serves it with
#   nginx on the updater's default address, and runs the updater against it.
#   Without a display it runs under Xvfb and saves a screenshot. It ends by
#   printing what happened and stops what it started.
# Options: --no-build (use the existing build/), --keep (keep the demo folder),
#   --windows (the Windows build, updater.exe, under Wine, with Windows
#   programs as the sample product and its installer), --signed (Linux: a key
#   made for the demo signs the release, an updater built to trust that key
#   alone updates from it, then refuses a tampered answer).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=1
keep=0
windows=0
signed=0
for option in "$@"; do
  case "$option" in
    --no-build) build=0 ;;
    --keep) keep=1 ;;
    --windows) windows=1 ;;
    --signed) signed=1 ;;
    *) echo "usage: $0 [--no-build] [--keep] [--windows | --signed]" >&2; exit 2 ;;
  esac
done
if [ "$signed" = 1 ] && [ "$windows" = 1 ]; then
  echo "--signed runs the Linux updater only" >&2
  exit 2
fi

# Only what runs below: the publisher (a Linux program either way), and the
# updater, or for --windows updater.exe with the Windows sample programs.
if [ "$build" = 1 ] && [ "$windows" = 1 ]; then
  bash scripts/windows/install-packages.sh
  bash scripts/build.sh updater-publish
  bash scripts/build-windows.sh updater test_installer test_product
elif [ "$build" = 1 ]; then
  bash scripts/install-dependencies.sh
  bash scripts/build.sh updater updater-publish
fi
updater_build=build
wine_prefix="$root/build-win64/demo-wine-prefix" # kept: the first one takes a while to make
[ "$windows" = 1 ] && updater_build=build-win64

# The address the updater asks when it is given no --server (a build setting).
server=$(sed -n 's/^UPDATER_DEFAULT_SERVER_URL:STRING=//p' "$updater_build/CMakeCache.txt")
host_port=${server#http://}
port=${host_port##*:}

demo=$(mktemp -d /tmp/updater-demo.XXXXXX)
chmod 755 "$demo" # nginx workers read the release as an unprivileged user
nginx_pid=""
xvfb_pid=""
cleanup() {
  [ "$windows" = 1 ] && { WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true; }
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  if [ "$keep" = 0 ]; then rm -rf "$demo"; fi
}
trap cleanup EXIT
trap "exit 130" INT TERM # still clean up when interrupted

# The sample product, installed at version 1.0.0; it says when it was started again.
mkdir -p "$demo/Sample Product" "$demo/Downloads" "$demo/release" "$demo/www" "$demo/logs"
downloads="$demo/Downloads"
relaunched="$demo/relaunched.txt"
echo "1.0.0" > "$demo/Sample Product/VERSION"
if [ "$windows" = 1 ]; then
  source scripts/windows/demo-programs.sh
else
cat > "$demo/Sample Product/sample-product" <<PRODUCT
#!/bin/sh
echo "Sample product \$(cat '$demo/Sample Product/VERSION') started with: \$*" | tee "$demo/relaunched.txt"
PRODUCT
chmod +x "$demo/Sample Product/sample-product"

# Its installer for 2.0.0: a script that takes a moment and writes the new version.
cat > "$demo/release/sample-product-setup-2.0.0.exe" <<INSTALLER
#!/bin/sh
echo "installer run with: \$*" >> "$demo/installer.log"
sleep 2
echo "2.0.0" > "$demo/Sample Product/VERSION"
INSTALLER
fi
echo "<h3>Sample product 2.0.0</h3><p>Now with a real update.</p>" > "$demo/release/notes.html"

updater_program=build/bin/updater
sign_options=()
if [ "$signed" = 1 ]; then
  # The demo's own key, and an updater that trusts it alone (a program of its
  # own: the shipped one never trusts a demo key).
  public_key=$(build/bin/updater-publish --generate-key "$demo/demo-release-key.pem" 2>/dev/null)
  cmake --preset default -DUPDATER_DEMO_TRUSTED_KEYS="$public_key" >/dev/null
  cmake --build --preset default --target updater-demo-signed >/dev/null
  updater_program=build/bin/updater-demo-signed
  sign_options=(--sign-key "$demo/demo-release-key.pem" --expect-public-key "$public_key")
  echo "Demo signing key made; its public key $public_key is the only one $updater_program trusts."
fi
build/bin/updater-publish --sku sample-product --name "Sample Product" --version 2.0.0 \
  --installer "$demo/release/sample-product-setup-2.0.0.exe" --release-notes "$demo/release/notes.html" \
  --base-url "$server" --out "$demo/www" "${sign_options[@]}"

cat > "$demo/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $demo/nginx.pid;
error_log $demo/logs/error.log warn;
events { worker_connections 64; }
http {
  access_log $demo/logs/access.log;
  default_type application/json;
  server { listen $host_port; root $demo/www; }
}
CONF
nginx -p "$demo/" -c "$demo/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do
  curl -s -o /dev/null "$server/api/resources/soft/sample-product/windows/latest" && break
  kill -0 "$nginx_pid" 2>/dev/null || { echo "nginx could not listen on $host_port:"; cat "$demo/logs/error.log"; exit 1; }
  sleep 0.1
done

screenshot=""
shooter_pid=""
if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 400))"
  Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
  screenshot="$root/build/demo-screenshot.png"
  [ "$windows" = 1 ] && screenshot="$root/build-win64/demo-screenshot.png"
  rm -f "$screenshot"
  ( # one picture while the update runs
    for _ in $(seq 100); do
      if xdotool search --onlyvisible --name '^Auto Update$' >/dev/null 2>&1; then
        sleep 1; import -window root "$screenshot" 2>/dev/null; break
      fi
      sleep 0.1
    done ) &
  shooter_pid=$!
fi

before=$(cat "$demo/Sample Product/VERSION")
echo
status=0
if [ "$windows" = 1 ]; then
  run_windows_updater || status=$?
else
run_updater() {
  echo "Running: $updater_program --product-sku sample-product -- \"\\\"$demo/Sample Product/sample-product\\\"\" --from-updater"
  XDG_DOWNLOAD_DIR="$demo/Downloads" XDG_STATE_HOME="$demo/state" UPDATER_LOG="file=$demo/updater.log,level=info" \
    "$updater_program" --product-sku sample-product -- "\"$demo/Sample Product/sample-product\"" --from-updater
}
run_updater || status=$?
fi
echo
[ -n "$shooter_pid" ] && { wait "$shooter_pid" 2>/dev/null || true; }

echo
echo "=== What happened ==="
echo "updater exit code:      $status"
echo "version before / after: $before / $(cat "$demo/Sample Product/VERSION")"
if [ "$windows" = 1 ]; then
  report_windows_runs
else
echo "installer ran:          $(cat "$demo/installer.log" 2>/dev/null || echo no)"
echo "product relaunched:     $(cat "$demo/relaunched.txt" 2>/dev/null || echo no)"
fi
echo "Downloads folder:       $(ls -A "$downloads" | tr '\n' ' ')(installer and confirm file are removed after a successful install)"
echo "requests served:        $(wc -l < "$demo/logs/access.log")"
[ -n "$screenshot" ] && [ -f "$screenshot" ] && echo "screenshot of the window: $screenshot"
[ "$keep" = 1 ] && echo "demo folder kept: $demo (log: $demo/updater.log)"
if [ "$status" -eq 0 ] && [ -f "$relaunched" ] && [ "$(cat "$demo/Sample Product/VERSION")" = "2.0.0" ]; then
  echo "Update complete: the sample product was updated to 2.0.0 and started again."
else
  echo "The update did not complete; see the log above."
  exit 1
fi
[ "$signed" = 1 ] || exit 0

# A man in the middle changes the answer beside its signed manifest: the
# product is back at 1.0.0 and the answer now claims 2.0.1.
echo
echo "=== A tampered answer ==="
echo "1.0.0" > "$demo/Sample Product/VERSION"
rm -f "$relaunched" "$demo/installer.log"
answer="$demo/www/api/resources/soft/sample-product/windows/latest"
sed -i 's/"version": "2.0.0"/"version": "2.0.1"/' "$answer"
status=0
run_updater || status=$?
refusal=$(grep -o 'Refused the answer for sample-product: .*' "$demo/updater.log" || true)
echo "updater exit code:      $status"
echo "installer ran:          $(cat "$demo/installer.log" 2>/dev/null || echo no)"
echo "product relaunched:     $(cat "$relaunched" 2>/dev/null || echo no)"
echo "log:                    ${refusal:-no refusal}"
if [ -n "$refusal" ] && [ ! -f "$demo/installer.log" ] && grep -q -- "--disable-auto-update" "$relaunched" 2>/dev/null; then
  echo "Tampered answer refused: nothing was downloaded or run, and the product was started with --disable-auto-update."
else
  echo "The tampered answer was not refused as it should be."
  exit 1
fi
