#!/usr/bin/env bash
# Start-up and idle-CPU bench, run by hand after scripts/build.sh:
#   bash bench/run-startup-bench.sh [--windows] [--refresh HZ] [ROUNDS]
# (UPDATER=path/to/updater times another build of the updater.)
# With --windows: updater.exe and bare_window.exe of build-win64/ under Wine
# (build first: bash scripts/build-windows.sh updater bare_window scripted_installer),
# in a prefix of their own whose Wine session stays up for the whole run;
# the CPU figures then also give the Wine server's share.
# Under its own Xvfb, with a loopback nginx serving two published products:
#  - start-up: time from exec to a visible "Auto Update" window (polled with
#    xdotool every 5 ms), median of ROUNDS, against a bare JUCE window
#    (build/bin/bare_window) timed the same way in the same run;
#  - CPU of the updater over 10 s while it downloads at 2 MB/s (nginx
#    limit_rate), next to curl fetching the same file at the same rate;
#  - CPU of the updater over 10 s while it waits on an installer that sleeps;
#  - CPU of the bare window over 10 s doing nothing: JUCE's own floor.
# With --refresh HZ the display looks like a desktop's: a mode refreshing at
# HZ and a work area, as a window manager sets. Bare Xvfb has neither, and
# JUCE then ticks each window's vertical-blank timer at its 100 Hz fallback
# (a desktop at 60 Hz ticks 60 times a second).
# Figures taken while other work runs are noisy: compare the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench-helpers.sh

windows=0 platform=linux refresh_hz=
while [ $# -gt 0 ]; do
  case "$1" in
    --windows) windows=1 platform=wine; shift ;;
    --refresh) refresh_hz=${2:?--refresh needs a rate in Hz}; shift 2 ;;
    *) break ;;
  esac
done
rounds="${1:-10}"
bin=build/bin
for program in updater-publish bare_window; do
  [ -x "$bin/$program" ] || { echo "build first: bash scripts/build.sh ($program missing)" >&2; exit 1; }
done
if [ "$windows" = 1 ]; then
  win_bin=build-win64/bin
  for program in updater bare_window scripted_installer; do
    [ -f "$win_bin/$program.exe" ] ||
      { echo "build first: bash scripts/build-windows.sh updater bare_window scripted_installer" >&2; exit 1; }
  done
  wine_prefix=$(realpath -m build-win64/bench-wine-prefix)
  run=(scripts/windows/wine-run.sh --prefix "$wine_prefix")
  updater_command=("${run[@]}" "${UPDATER:-$win_bin/updater.exe}")
  bare_command=("${run[@]}" "$win_bin/bare_window.exe")
else
  updater_command=("${UPDATER:-$bin/updater}")
  bare_command=("$bin/bare_window")
fi
[ -e "${updater_command[-1]}" ] || { echo "no updater at ${updater_command[-1]}" >&2; exit 1; }

work=$(mktemp -d /var/tmp/updater-startup-bench.XXXXXX)
chmod 755 "$work" # nginx workers read the files as an unprivileged user
pids=()
cleanup() {
  [ "$windows" = 0 ] || WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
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
if [ "$windows" = 1 ]; then
  cp "$win_bin/scripted_installer.exe" "$work/release/sleepy-setup-2.0.0.exe"
else
  cat > "$work/release/sleepy-setup-2.0.0.exe" <<INSTALLER
#!/bin/sh
touch "$work/installer-started"
sleep 60
INSTALLER
  chmod +x "$work/release/sleepy-setup-2.0.0.exe"
fi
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
if [ -n "$refresh_hz" ]; then
  # 1024x768 with 1344 x 806 total pixels a frame: the clock sets the rate.
  clock_mhz=$(echo "1344 * 806 * $refresh_hz / 1000000" | bc -l)
  xrandr --newmode desktop "$clock_mhz" 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  xrandr --addmode screen desktop
  xrandr --output screen --mode desktop
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1024, 768"
  echo "display refreshing at $refresh_hz Hz with a work area"
fi
downloads="$work/Downloads"
if [ "$windows" = 1 ]; then
  # The prefix's Downloads is made a folder of its own (Wine links it to the
  # user's), and the Wine session is started with the display and kept up.
  "${run[@]}" cmd /c ver >/dev/null
  WINEPREFIX=$wine_prefix wineserver -w
  downloads="$wine_prefix/drive_c/users/$(id -un)/Downloads"
  [ -L "$downloads" ] && rm "$downloads"
  mkdir -p "$downloads"
  WINEPREFIX=$wine_prefix wineserver -p
  # The sleeping installer follows the steps beside its downloaded copy.
  printf 'touch\tZ:%s\nsleep\t60000\n' "$work/installer-started" > "$work/sleepy.steps"
fi

# The pid of this run's Wine server, looked up again for each figure: the
# first run in a new prefix may start the server more than once.
this_wineserver() {
  local pid
  for pid in $(pgrep wineserver); do
    { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$wine_prefix" && echo "$pid" && return
  done
}

# CPU ticks of a Wine server so far (0 without one).
wineserver_ticks() { # [pid]
  if [ -n "${1:-}" ]; then awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; else echo 0; fi
}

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
  rm -rf "${downloads:?}"/*
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  if wait_window "$title"; then echo $(($(now_ms) - start)); else echo timeout; fi
  stop "$pid"
}

# Each thread of a process with its run time so far in ns ("tid name ns"),
# from schedstat, which is not rounded to clock ticks.
thread_runtimes() { # pid
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" "$(cut -d' ' -f1 "$task/schedstat")"
  done 2>/dev/null | LC_ALL=C sort
}

# Percent of one core the process used over 10 s; with "wine" (under Wine)
# the Wine server's share follows. Each thread's share of those 10 s is
# left for thread_split.
cpu_percent() { # pid [wine]
  local ticks before after server server_before server_after
  ticks=$(getconf CLK_TCK)
  thread_runtimes "$1" > "$work/threads.before"
  before=$(awk '{print $14 + $15}' "/proc/$1/stat")
  [ "${2:-}" != wine ] || server=$(this_wineserver)
  server_before=$(wineserver_ticks "${server:-}")
  sleep 10
  after=$(awk '{print $14 + $15}' "/proc/$1/stat")
  server_after=$(wineserver_ticks "${server:-}")
  thread_runtimes "$1" > "$work/threads.after"
  printf '%.2f %%' "$(echo "($after - $before) * 100 / ($ticks * 10)" | bc -l)"
  [ "${2:-}" != wine ] ||
    printf ' (+ Wine server %.2f %%)' "$(echo "($server_after - $server_before) * 100 / ($ticks * 10)" | bc -l)"
}

# The busiest threads of the last cpu_percent, with their run time over its
# 10 s (the main thread, JUCE's message thread, carries the program's name).
thread_split() {
  LC_ALL=C join "$work/threads.before" "$work/threads.after" |
    awk '{ ms = ($5 - $3) / 1e6; if (ms >= 0.5) printf "%s %.0f\n", $2, ms }' | sort -k2,2nr |
    awk '{ printf "%s%s %s ms", (NR > 1 ? ", " : "    per thread: "), $1, $2 } END { if (NR) print "" }'
}

: > "$work/updater.ms"; : > "$work/bare.ms"
for _ in $(seq "$rounds"); do
  time_window "Auto Update" "${updater_command[@]}" --product-sku slow --server "$server" >> "$work/updater.ms"
  time_window "Bare Window" "${bare_command[@]}" >> "$work/bare.ms"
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

"${bare_command[@]}" >/dev/null 2>&1 &
bare=$!
wait_window "Bare Window"
sleep 2
printf 'cpu of the bare window, idle   %s\n' "$(cpu_percent "$bare" "$platform")"
thread_split
stop "$bare"

rm -rf "${downloads:?}"/*
"${updater_command[@]}" --product-sku slow --server "$server" >/dev/null 2>&1 &
updater=$!
wait_window "Auto Update"
sleep 2
updater_cpu=$(cpu_percent "$updater" "$platform")
updater_threads=$(thread_split)
stop "$updater"
curl -s -o /dev/null "$server/$(cd "$work/www" && find . -name 'slow-setup-2.0.0.exe' | head -1 | sed 's|^\./||')" &
fetch=$!
sleep 2
curl_cpu=$(cpu_percent "$fetch")
stop "$fetch"
printf 'cpu while downloading at 2 MB/s   updater %s   curl %s\n' "$updater_cpu" "$curl_cpu"
[ -z "$updater_threads" ] || echo "$updater_threads"

rm -rf "${downloads:?}"/*
[ "$windows" = 0 ] || cp "$work/sleepy.steps" "$downloads/sleepy-setup-2.0.0.exe.steps"
"${updater_command[@]}" --product-sku sleepy --server "$server" >/dev/null 2>&1 &
updater=$!
for _ in $(seq 200); do [ -e "$work/installer-started" ] && break; sleep 0.05; done
[ -e "$work/installer-started" ] || { echo "the installer did not start" >&2; stop "$updater"; exit 1; }
sleep 2
printf 'cpu while waiting on the installer   updater %s\n' "$(cpu_percent "$updater" "$platform")"
thread_split
stop "$updater"
