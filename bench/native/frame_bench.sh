#!/usr/bin/env bash
# Startup to first frame, frame time p50/p99, processor time per frame (all threads, the software
# renderer's included), resident memory and draw calls of the desktop game at 1080x1920, under Xvfb with
# Mesa's software renderer, beside the floors measured the same way in the same run: a window that only
# clears and swaps, and one that draws one full-screen blended textured quad. Figures only.
# The round is played (frog_session --play round: every jump lands), so its figures are of a round in play,
# never of its end panels.
# usage: bench/native/frame_bench.sh FROGPOND [FRAMES] [SCENES...]   (scenes default: 2 0 1)
# FROG_FLOOR, FROG_GL_COUNT, FROG_SESSION: the floor program, the draw-call counter and the player (default:
# beside FROGPOND's build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=${1:?usage: $0 FROGPOND [FRAMES] [SCENES...]}
frames=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
scenes=("$@")
((${#scenes[@]})) || scenes=(2 0 1)
build=$(cd "$(dirname "$game")/.." && pwd)
floor=${FROG_FLOOR:-$build/bench/native/frog_floor}
counter=${FROG_GL_COUNT:-$build/bench/native/libgl_count.so}
player=${FROG_SESSION:-$build/bench/session/frog_session}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb=$here/../../tools/run_xvfb.sh
if [[ -x "$floor" ]]; then
  for kind in clear quad; do
    echo "== floor $kind, $frames frames"
    "$xvfb" "$floor" "$kind" --size 1080x1920 --frames "$frames" 2>/dev/null
  done
fi
preload=()
[[ -f "$counter" ]] && preload=(env "LD_PRELOAD=$counter")
for scene in "${scenes[@]}"; do
  echo "== scene $scene, $frames frames"
  run=("$game")
  [[ "$scene" == 1 && -x "$player" ]] && run=("$player" --play round)
  "$xvfb" "${preload[@]}" "${run[@]}" --size 1080x1920 --scene "$scene" --seed 1 --frames "$frames" \
    --data "$data" --stats 2>/dev/null
done
