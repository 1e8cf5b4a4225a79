#!/usr/bin/env bash
# Times file transfers through the library against termsim beside a raw stop-and-wait loop of
# the same pattern (the ceiling) and beside lrzsz, in one run: 64 KiB, 1 MiB and 8 MiB sent to
# the terminal and fetched back over a pty and over USB device folders; 64 KiB on a line paced
# to 115200 8N1; a fleet of 8 USB terminals on 8 threads against one. Runs are interleaved so
# that the load of the machine falls on every contender alike; the load is printed with the
# table of medians.
#
#   bench/transfers.sh [RUNS]        RUNS per contender, default 5
#
# Environment: BENCH_DIR (work folder, default build/bench-transfers), BENCH_BUILD (the Release
# build to use or make, default build/bench-native), FLEET_ROUNDS (default 2: each of the 8
# threads sends 1 MiB and fetches it back that many times; one terminal does 4 times as many).
# shellcheck disable=SC2154  # the far ends' process ids are set by start() below
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=${BENCH_DIR:-$root/build/bench-transfers}
build=${BENCH_BUILD:-$root/build/bench-native}
fleet_rounds=${FLEET_ROUNDS:-2}

# ---- lrzsz, the peer a user would pick instead: the Debian package, installed if missing ------
if ! command -v sz >/dev/null || ! command -v rz >/dev/null; then
  echo "bench: installing lrzsz" >&2
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends lrzsz >/dev/null
fi

# ---- the programs, optimised ----------------------------------------------------------------
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" termsim transfer_bench raw_loop line_relay >/dev/null
bin=$build/bin
for program in termsim transfer_bench raw_loop line_relay; do
  [ -x "$bin/$program" ] || { echo "bench: $bin/$program was not built" >&2; exit 1; }
done

# ---- inputs: one random file, the smaller ones its beginning ---------------------------------
rm -rf "$work"
mkdir -p "$work/back"
cd "$work"
head -c $((8 << 20)) /dev/urandom >f8m
head -c $((1 << 20)) f8m >f1m
head -c $((64 << 10)) f8m >f64k
declare -A bytes=([64k]=$((64 << 10)) [1m]=$((1 << 20)) [8m]=$((8 << 20)))

# ---- the far ends ------------------------------------------------------------------------------
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT
start() {  # start NAME COMMAND...: runs it in the background; its pid in the variable NAME
  "${@:2}" >/dev/null 2>&1 &
  pids+=($!)
  printf -v "$1" '%s' $!
}
await() {  # await FILE [LINES]: waits until FILE holds LINES lines (default 1)
  for _ in $(seq 200); do
    [ -s "$1" ] && [ "$(wc -l <"$1")" -ge "${2:-1}" ] && return 0
    sleep 0.05
  done
  echo "bench: $1 did not appear" >&2
  exit 1
}
start sim_pty "$bin/termsim" --serial --port 1 --count 2 --ready-file "$work/sim_pty.ready"
start sim_usb "$bin/termsim" --usb "$work/usb" --ready-file "$work/sim_usb.ready"
start sim_fleet "$bin/termsim" --usb "$work/fleet" --count 8 --ready-file "$work/sim_fleet.ready"
start raw_pty "$bin/raw_loop" serve pty "$work/raw_pty.ready"
start raw_pty_paced "$bin/raw_loop" serve pty "$work/raw_pty_paced.ready"
start raw_usb "$bin/raw_loop" serve usb "$work/rawusb"
await sim_pty.ready 2
await sim_usb.ready
await sim_fleet.ready
await raw_pty.ready
await raw_pty_paced.ready
for _ in $(seq 200); do [ -S rawusb/3 ] && break; sleep 0.05; done
# The paced lines: 115200 8N1 between a new pty and the far end (or between two new ptys).
start relay_sim "$bin/line_relay" --baud 115200 "$work/relay_sim.ready" new "$(sed -n 2p sim_pty.ready)"
start relay_raw "$bin/line_relay" --baud 115200 "$work/relay_raw.ready" new "$(cat raw_pty_paced.ready)"
await relay_sim.ready
await relay_raw.ready

export TERMLINK_COM1 TERMLINK_COM3 TERMLINK_USB_DIR
TERMLINK_COM1=$(sed -n 1p sim_pty.ready)  # the direct pty
TERMLINK_COM3=$(cat relay_sim.ready)      # the paced line to the second simulated terminal
TERMLINK_USB_DIR=$work/usb
raw_pty_path=$(cat raw_pty.ready)
raw_paced_path=$(cat relay_raw.ready)

# CPU seconds a process has used so far, all its threads.
cpu_of() { awk '{ s += $1 } END { printf "%.6f", s / 1e9 }' /proc/"$1"/task/*/schedstat; }

results=$work/results.txt
: >"$results"
# measure CASE FAR_PID COMMAND...: one timed run; the command prints "wall cpu [bytes failures]".
# Every case records: case, wall, PC CPU, far end CPU, failed (0/1), fleet bytes.
measure() {
  local name=$1 far=$2 before after out status=0
  before=$(cpu_of "$far")
  out=$("${@:3}" 2>/dev/null) || status=1
  after=$(cpu_of "$far")
  read -r wall cpu moved failures <<<"$out"
  [ "${failures:-0}" = 0 ] || status=1
  echo "$name ${wall:-0} ${cpu:-0} $(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.6f", b - a }') $status ${moved:-0}" >>"$results"
}
# The file fetched back must equal what was sent.
check() {  # check CASE FILE SIZE
  if ! cmp -s -n "$3" "$2" f8m || [ "$(stat -c %s "$2")" != "$3" ]; then
    echo "$1 0 0 0 1 0" >>"$results"
    echo "bench: $1: the file fetched back differs" >&2
  fi
}

lib() { "$bin/transfer_bench" "$@"; }
# lrzsz on a paced line of its own for every transfer: a transfer that stalled leaves nothing
# in the line for the next one.
paced_lrzsz() {  # paced_lrzsz MODE FILE
  local relay ready=$work/relay_lrzsz.ready status=0
  rm -f "$ready"
  "$bin/line_relay" --baud 115200 "$ready" new new >/dev/null 2>&1 &
  relay=$!
  await "$ready" 2
  # shellcheck disable=SC2046  # two tty paths
  LRZSZ_LIMIT=30 "$root/bench/lrzsz_pair.py" "$1" "$2" back/lrzsz $(cat "$ready") || status=1
  kill "$relay"
  wait "$relay" 2>/dev/null || true
  return "$status"
}
sizes=(64k 1m 8m)
echo "bench: load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for run in $(seq "$runs"); do
  for size in "${sizes[@]}"; do
    n=${bytes[$size]}
    # pty
    measure "pty/$size/download/termlink" "$sim_pty" lib download 1 "f$size" "f$size"
    measure "pty/$size/upload/termlink" "$sim_pty" lib upload 1 "f$size" "back/pty$size"
    check "pty/$size/upload/termlink" "back/pty$size" "$n"
    measure "pty/$size/download/raw" "$raw_pty" "$bin/raw_loop" download pty "$raw_pty_path" "f$size"
    measure "pty/$size/upload/raw" "$raw_pty" "$bin/raw_loop" upload pty "$raw_pty_path" "back/raw$size" "$n"
    check "pty/$size/upload/raw" "back/raw$size" "$n"
    LRZSZ_LIMIT=5 measure "pty/$size/download/lrzsz ZMODEM" "$$" "$root/bench/lrzsz_pair.py" zmodem "f$size" back/lrzsz
    # USB
    measure "usb/$size/download/termlink" "$sim_usb" lib download 255 "f$size" "f$size"
    measure "usb/$size/upload/termlink" "$sim_usb" lib upload 255 "f$size" "back/usb$size"
    check "usb/$size/upload/termlink" "back/usb$size" "$n"
    measure "usb/$size/download/raw" "$raw_usb" "$bin/raw_loop" download usb rawusb "f$size"
    measure "usb/$size/upload/raw" "$raw_usb" "$bin/raw_loop" upload usb rawusb "back/rawusb$size" "$n"
    check "usb/$size/upload/raw" "back/rawusb$size" "$n"
  done
  # The paced line, 64 KiB.
  measure "paced/64k/download/termlink" "$sim_pty" lib download 3 f64k f64k
  measure "paced/64k/upload/termlink" "$sim_pty" lib upload 3 f64k back/paced64k
  check "paced/64k/upload/termlink" back/paced64k $((64 << 10))
  measure "paced/64k/download/raw" "$raw_pty_paced" "$bin/raw_loop" download pty "$raw_paced_path" f64k
  measure "paced/64k/upload/raw" "$raw_pty_paced" "$bin/raw_loop" upload pty "$raw_paced_path" back/rawpaced64k $((64 << 10))
  check "paced/64k/upload/raw" back/rawpaced64k $((64 << 10))
  measure "paced/64k/download/lrzsz ZMODEM" "$$" paced_lrzsz zmodem f64k
  measure "paced/64k/download/lrzsz XMODEM-1K" "$$" paced_lrzsz xmodem-1k f64k
  # The fleet: 8 terminals on 8 threads, and one terminal alone, 1 MiB there and back.
  (cd back && TERMLINK_USB_DIR=$work/fleet measure "fleet/1m/8 terminals/termlink" "$sim_fleet" \
    "$bin/transfer_bench" fleet 8 "$fleet_rounds" ../f1m)
  (cd back && TERMLINK_USB_DIR=$work/fleet measure "fleet/1m/1 terminal/termlink" "$sim_fleet" \
    "$bin/transfer_bench" fleet 1 $((fleet_rounds * 4)) ../f1m)
  echo "bench: run $run of $runs done, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
done
echo "bench: load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 "$root/bench/transfers_report.py" "$results" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"
