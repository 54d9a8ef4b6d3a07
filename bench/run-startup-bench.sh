#!/usr/bin/env bash
# Start-up and idle-CPU bench, run by hand after scripts/build.sh:
#   bash bench/run-startup-bench.sh [ROUNDS]
# (UPDATER=path/to/updater times another build of the updater.)
# Under its own Xvfb, with a loopback nginx serving two published products:
#  - start-up: time from exec to a visible "Auto Update" window (polled with
#    xdotool every 5 ms), median of ROUNDS, against a bare JUCE window
#    (build/bin/bare_window) timed the same way in the same run;
#  - CPU of the updater over 10 s while it downloads at 2 MB/s (nginx
#    limit_rate), next to curl fetching the same file at the same rate;
#  - CPU of the updater over 10 s while it waits on an installer that sleeps;
#  - CPU of the bare window over 10 s doing nothing: JUCE's own floor.
# Figures taken while other work runs are noisy: compare the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench-helpers.sh

rounds="${1:-10}"
bin=build/bin
updater_bin="${UPDATER:-$bin/updater}" # another build of the updater to compare
for program in updater-publish bare_window; do
  [ -x "$bin/$program" ] || { echo "build first: bash scripts/build.sh ($program missing)" >&2; exit 1; }
done
[ -x "$updater_bin" ] || { echo "no updater at $updater_bin" >&2; exit 1; }

work=$(mktemp -d /var/tmp/updater-startup-bench.XXXXXX)
chmod 755 "$work" # nginx workers read the files as an unprivileged user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM

port=$(free_port)
server="http://127.0.0.1:$port"
mkdir -p "$work/www" "$work/logs" "$work/release" "$work/Downloads"

# "slow": a 64 MiB installer served at 2 MB/s; "sleepy": an installer that waits.
head -c $((64 * 1024 * 1024)) /dev/urandom > "$work/release/slow-setup-2.0.0.exe"
cat > "$work/release/sleepy-setup-2.0.0.exe" <<INSTALLER
#!/bin/sh
touch "$work/installer-started"
sleep 60
INSTALLER
chmod +x "$work/release/sleepy-setup-2.0.0.exe"
for sku in slow sleepy; do
  "$bin/updater-publish" --sku "$sku" --name "$sku" --version 2.0.0 \
    --installer "$work/release/$sku-setup-2.0.0.exe" --base-url "$server" --out "$work/www" >/dev/null
done

{
  nginx_head "$work"
  cat <<CONF
  default_type application/json;
  server { listen 127.0.0.1:$port; root $work/www; location ~ slow-setup { limit_rate 2m; } }
}
CONF
} > "$work/nginx.conf"
nginx -p "$work/" -c "$work/nginx.conf" &
pids+=($!)
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
export XDG_DOWNLOAD_DIR="$work/Downloads"
sleep 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until a window of that exact title is visible; 0 when it is, 1 after 10 s.
wait_window() { # title
  local deadline=$(($(now_ms) + 10000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.005
  done
  return 1
}

stop() { # pid
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Milliseconds from exec to the window, or "timeout".
time_window() { # title command...
  local title=$1 start pid
  shift
  rm -rf "$work/Downloads"/*
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  if wait_window "$title"; then echo $(($(now_ms) - start)); else echo timeout; fi
  stop "$pid"
}

# Percent of one core the process used over 10 s.
cpu_percent() { # pid
  local ticks before after
  ticks=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$1/stat")
  sleep 10
  after=$(awk '{print $14 + $15}' "/proc/$1/stat")
  echo "($after - $before) * 100 / ($ticks * 10)" | bc -l
}

: > "$work/updater.ms"; : > "$work/bare.ms"
for _ in $(seq "$rounds"); do
  time_window "Auto Update" "$updater_bin" --product-sku slow --server "$server" >> "$work/updater.ms"
  time_window "Bare Window" "$bin/bare_window" >> "$work/bare.ms"
done
if grep -q timeout "$work/updater.ms" "$work/bare.ms"; then
  echo "a window did not appear within 10 s" >&2
  exit 1
fi
updater_ms=$(median < "$work/updater.ms")
bare_ms=$(median < "$work/bare.ms")
printf 'start-up  updater %s ms (%s)   bare window %s ms (%s)   ratio %.2f\n' \
  "$updater_ms" "$(sort -n "$work/updater.ms" | tr '\n' ' ' | sed 's/ $//')" \
  "$bare_ms" "$(sort -n "$work/bare.ms" | tr '\n' ' ' | sed 's/ $//')" "$(echo "$updater_ms / $bare_ms" | bc -l)"

"$bin/bare_window" >/dev/null 2>&1 &
bare=$!
wait_window "Bare Window"
sleep 2
printf 'cpu of the bare window, idle   %.2f %%\n' "$(cpu_percent "$bare")"
stop "$bare"

rm -rf "$work/Downloads"/*
"$updater_bin" --product-sku slow --server "$server" >/dev/null 2>&1 &
updater=$!
wait_window "Auto Update"
sleep 2
updater_cpu=$(cpu_percent "$updater")
stop "$updater"
curl -s -o /dev/null "$server/$(cd "$work/www" && find . -name 'slow-setup-2.0.0.exe' | head -1 | sed 's|^\./||')" &
fetch=$!
sleep 2
curl_cpu=$(cpu_percent "$fetch")
stop "$fetch"
printf 'cpu while downloading at 2 MB/s   updater %.2f %%   curl %.2f %%\n' "$updater_cpu" "$curl_cpu"

rm -rf "$work/Downloads"/*
"$updater_bin" --product-sku sleepy --server "$server" >/dev/null 2>&1 &
updater=$!
for _ in $(seq 200); do [ -e "$work/installer-started" ] && break; sleep 0.05; done
[ -e "$work/installer-started" ] || { echo "the installer did not start" >&2; stop "$updater"; exit 1; }
sleep 2
printf 'cpu while waiting on the installer   updater %.2f %%\n' "$(cpu_percent "$updater")"
stop "$updater"
