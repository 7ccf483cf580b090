#!/usr/bin/env bash
# Plays the desktop game at 1080x1920 under Xvfb for a number of minutes with a fixed-seed stream of taps,
# sampling its resident memory every few seconds. Figures only: prints one JSON line.
# usage: bench/session/session.sh FROGPOND X_TAPPER [--minutes N] [--sample SECONDS] [--points CONTROL_POINTS]
# With --points, the taps aim where control_points finds the game's controls in the current scenes.
# "exit" in the line is -1 when the game was still playing at the end (it is then stopped), else its exit code.
# FROG_SESSION_LOG=FILE keeps the game's log.
set -euo pipefail
game=${1:?usage: $0 FROGPOND X_TAPPER [--minutes N]}
tapper=${2:?usage: $0 FROGPOND X_TAPPER [--minutes N]}
shift 2
minutes=2 sample=5 points=""
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --points) points=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -z "${FROG_SESSION_INSIDE:-}" ]]; then
  here=$(cd "$(dirname "$0")" && pwd)
  FROG_SESSION_INSIDE=1 exec "$here/../../tools/run_xvfb.sh" "$0" "$game" "$tapper" --minutes "$minutes" --sample "$sample" \
    ${points:+--points "$points"}
fi

data=$(mktemp -d)
game_pid=""
tap_pid=""
cleanup() {
  [[ -n "$tap_pid" ]] && kill "$tap_pid" 2>/dev/null || true
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

seconds=$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')
# The session is timed by the wall clock; the frame limit only makes sure the game ends on its own.
frames=$(((seconds + 60) * 60))
# Port 9 on loopback refuses: the ranking boards and uploads fail fast and say so, as offline.
"$game" --size 1080x1920 --scene 0 --seed 1 --fps-cap 60 --frames "$frames" --data "$data" \
  --server http://127.0.0.1:9 >/dev/null 2>"$data/game.log" &
game_pid=$!
targets=()
if [[ -n "$points" ]]; then
  while read -r x y w; do targets+=("$x,$y,$w"); done < <("$points" 1080x1920 2>/dev/null)
fi
"$tapper" "$((seconds + 5))" 7 4 "${targets[@]}" >/dev/null 2>&1 &
tap_pid=$!

samples=()
start=$SECONDS
while kill -0 "$game_pid" 2>/dev/null && ((SECONDS - start < seconds)); do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null || true)
  [[ -n "$rss" ]] && samples+=("[$((SECONDS - start)),$rss]")
  sleep "$sample"
done
elapsed=$((SECONDS - start))
status=0
if kill -0 "$game_pid" 2>/dev/null; then
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  status=-1   # still playing when the session ended: stopped by us
else
  wait "$game_pid" || status=$?
fi
game_pid=""
[[ -n "${FROG_SESSION_LOG:-}" ]] && cp "$data/game.log" "$FROG_SESSION_LOG"
(IFS=,; printf '{"benchmark":"native_session","minutes":%s,"elapsedSeconds":%d,"exit":%d,"tapTargets":%d,"samplesKiB":[%s]}\n' \
  "$minutes" "$elapsed" "$status" "${#targets[@]}" "${samples[*]}")
