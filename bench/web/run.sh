#!/usr/bin/env bash
# Builds the web game (unless FROG_WEB_DIR points at a built one) and a minimal WebGL page with the same
# emscripten, then prints every figure of the phone build beside its budget. Figures only.
#   bench/web/run.sh [--json FILE]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -z "${FROG_WEB_DIR:-}" ]]; then
  bash scripts/build-web.sh build/release/web >&2
  export FROG_WEB_DIR=build/release/web
fi
[[ -n "${FROG_RANK_BIN:-}" || -x build/release/server/frog-rank ]] || cmake --build build/release --target frog-rank >&2
floor=${FROG_WEB_BUILD:-build/web}/min_page
bash bench/web/min_page/build.sh "$floor" >&2
exec node bench/web/web_bench.mjs "$floor" "$@"
