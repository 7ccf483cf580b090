#!/usr/bin/env bash
# Startup to first frame, frame time p50/p99, processor time per frame (all threads, the software
# renderer's included) and resident memory of the desktop game at 1080x1920,
# under Xvfb with Mesa's software renderer. Figures only, nothing passes or fails.
# usage: bench/native/frame_bench.sh FROGPOND [FRAMES] [SCENES...]   (scenes default: 2 0 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=${1:?usage: $0 FROGPOND [FRAMES] [SCENES...]}
frames=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
scenes=("$@")
((${#scenes[@]})) || scenes=(2 0 1)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for scene in "${scenes[@]}"; do
  echo "== scene $scene, $frames frames"
  "$here/../../tools/run_xvfb.sh" "$game" --size 1080x1920 --scene "$scene" --seed 1 --frames "$frames" \
    --data "$data" --stats 2>/dev/null
done
