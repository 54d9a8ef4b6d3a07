#!/usr/bin/env bash
# updatectl check against curl, run by hand after scripts/build.sh:
#   bash bench/run-check-bench.sh [ROUNDS]
# (UPDATECTL=path/to/updatectl times another build.)
# A loopback nginx serves a published product over HTTPS with a throw-away
# test CA (tests/fixtures/make-test-certs.sh). Each round times, from process
# start to its end with the answer, `updatectl check` (trusting the CA through
# SSL_CERT_FILE) and `curl -sf` of the same resources URL (--cacert), the two
# in turns; it prints the medians of ROUNDS (20) and their ratio. Goal: at most
# 1.5 times curl's median. Figures taken while other work runs are noisy.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench-helpers.sh

rounds="${1:-20}"
bin=build/bin
ctl=${UPDATECTL:-$bin/updatectl}
for program in "$ctl" "$bin/updater-publish"; do
  [ -x "$program" ] || { echo "build first: bash scripts/build.sh updatectl updater-publish ($program missing)" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }

work=$(mktemp -d /var/tmp/updatectl-check-bench.XXXXXX)
chmod 755 "$work" # nginx workers read the files as an unprivileged user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

bash tests/fixtures/make-test-certs.sh "$work/pki" >/dev/null
chmod -R a+rX "$work/pki"
port=$(free_port)
server="https://127.0.0.1:$port"
sku=bench-product
mkdir -p "$work/www" "$work/logs" "$work/state"
head -c 4096 /dev/urandom > "$work/$sku-setup.exe"
"$bin/updater-publish" --sku "$sku" --name "$sku" --version 2.0.0 \
  --installer "$work/$sku-setup.exe" --base-url "$server" --out "$work/www" >/dev/null
{
  nginx_head "$work"
  cat <<CONF
  default_type application/json;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $work/pki/localhost.pem;
    ssl_certificate_key $work/pki/localhost.key;
    root $work/www;
  }
}
CONF
} > "$work/nginx.conf"
nginx -p "$work/" -c "$work/nginx.conf" &
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

url="$server/api/resources/soft/$sku/windows/latest"
export XDG_STATE_HOME="$work/state"
unset UPDATER_LOG
run_ctl() { SSL_CERT_FILE="$work/pki/ca.pem" "$ctl" check --product-sku "$sku" --server "$server" >/dev/null; }
run_curl() { curl -sf --cacert "$work/pki/ca.pem" "$url" >/dev/null; }

# Microseconds one run takes; the run must give the answer (check: exit 1, an update).
time_us() { # function expected-exit
  local start end code=0
  start=$(date +%s%N)
  "$1" || code=$?
  end=$(date +%s%N)
  [ "$code" = "$2" ] || { echo "$1 ended with $code, not $2" >&2; exit 1; }
  echo $(((end - start) / 1000))
}

run_ctl || [ $? = 1 ] || { echo "updatectl check does not answer (see above)" >&2; exit 1; }
: > "$work/ctl.txt"
: > "$work/curl.txt"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 0 ]; then
    time_us run_ctl 1 >> "$work/ctl.txt"
    time_us run_curl 0 >> "$work/curl.txt"
  else
    time_us run_curl 0 >> "$work/curl.txt"
    time_us run_ctl 1 >> "$work/ctl.txt"
  fi
done
ctl_ms=$(median < "$work/ctl.txt" | awk '{printf "%.1f", $1 / 1000}')
curl_ms=$(median < "$work/curl.txt" | awk '{printf "%.1f", $1 / 1000}')
echo "updatectl check: median $ctl_ms ms over $rounds rounds"
echo "curl -sf:        median $curl_ms ms over $rounds rounds"
echo "ratio: $(echo "$ctl_ms / $curl_ms" | bc -l | awk '{printf "%.2f", $1}') (goal: at most 1.5)"
