#!/usr/bin/env bash
# Builds the WebGL floor page into OUTDIR with the game's optimisation flags, precompressed like the game.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs
emcc -Oz -flto "$here/min_webgl.c" -o "$out/min_webgl.js" -lGL -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
cp "$here/index.html" "$out/"
for f in "$out"/*.{html,js,wasm}; do gzip -9 -k -f "$f"; brotli -q 11 -k -f "$f"; done
