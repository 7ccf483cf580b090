#!/usr/bin/env bash
# The long browser soak (bench/soak/soak_bench.mjs) with the web build and the ranking server of a build:
#   bench/soak/run.sh BUILD_DIR WEB_DIR [--json FILE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
web="$(cd "${2:?web folder}" && pwd)"
shift 2
cd "$repo/tests/web"
[[ -d node_modules ]] || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2
export FROG_WEB_DIR="$web" FROG_RANK_BIN="$build/server/frog-rank" FROG_REPLAY_BIN="$build/tools/replay/frog_replay"
exec node "$repo/bench/soak/soak_bench.mjs" "$@"
