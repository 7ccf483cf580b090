#!/usr/bin/env bash
# Builds the browser game into the folder the ranking server serves (default build/release/web, the one
# scripts/run.sh passes to --static): page, script, wasm, packed data, each with .gz and .br copies.
#   scripts/build-web.sh [OUTDIR]
# FROG_HOST_BUILD: the native build that draws the pictures (default build/release).
# FROG_WEB_BUILD: the emscripten build folder (default build/web).
set -euo pipefail
cd "$(dirname "$0")/.."

[[ "${FROG_SKIP_DEPS:-0}" == 1 ]] || bash scripts/install-deps.sh
out=${1:-build/release/web}
host=${FROG_HOST_BUILD:-build/release}
web=${FROG_WEB_BUILD:-build/web}
stage=$web/stage
jobs=$(nproc)
# Debian's emscripten finds its JavaScript parser only here.
export NODE_PATH=/usr/share/nodejs
py=/usr/bin/python3

# 1. The pictures, drawn by the native asset generator.
[[ -f "$host/CMakeCache.txt" ]] || cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host" -j "$jobs" --target assets

# 2. What the page packs: scenes, pictures made small, fonts cut to the letters the game shows.
#    Sounds are not packed: the game synthesises them at start. Each part is made again only when
#    what it is made from changes, so an unchanged game is not packed and linked again.
staged=0
mkdir -p "$stage/fonts"
pictures_key=$({
  cat scripts/build-web.sh content/assets.json
  find content/scenes "$host/assets" -type f \( -name '*.json' -o -name '*.png' \) | sort | xargs cat
} | sha256sum)
if [[ ! -d "$stage/assets" || "$(cat "$web/pictures.key" 2>/dev/null)" != "$pictures_key" ]]; then
  rm -rf "$stage/assets" "$stage/content"
  mkdir -p "$stage/assets" "$stage/content"
  cp -r content/scenes "$stage/content/"
  cp content/assets.json "$stage/content/"
  "$py" - "$host/assets" "$stage/assets" <<'EOF'
# Big soft pictures at half size (the phone scales them up smoothly), the rest as they are;
# then every picture down to a 256-colour palette.
import os, subprocess, sys
from PIL import Image
src, dst = sys.argv[1], sys.argv[2]
half = {"title_bg", "title_logo", "pond_bg", "load_panel"}
files = sorted(f for f in os.listdir(src) if f.endswith(".png"))
for f in files:
    path = os.path.join(dst, f)
    img = Image.open(os.path.join(src, f))
    if f[:-4] in half:
        img = img.resize((img.width // 2, img.height // 2), Image.LANCZOS)
    img.save(path, optimize=True)
subprocess.run(["pngquant", "--quality=40-75", "--speed", "1", "--strip", "--force", "--ext", ".png"]
               + [os.path.join(dst, f) for f in files], check=False)
EOF
  echo "$pictures_key" >"$web/pictures.key"
  staged=1
fi
fonts=$stage/fonts
latin=U+0020-007E,U+00A0-00FF,U+2026,U+25A1
hangul=U+0020-007E,U+1100-11FF,U+3130-318F,U+AC00-D7A3
# Cut again only when the letter ranges change.
if [[ "$(cat "$fonts/.stamp" 2>/dev/null)" != "$latin $hangul" ]]; then
  for f in DejaVuSans DejaVuSans-Bold; do
    pyftsubset /usr/share/fonts/truetype/dejavu/$f.ttf --unicodes=$latin --no-hinting --output-file="$fonts/$f.ttf"
  done
  # Every Hangul syllable and jamo, so any Korean name shows.
  pyftsubset /usr/share/fonts/truetype/nanum/NanumGothic.ttf --unicodes=$hangul \
    --no-hinting --desubroutinize --output-file="$fonts/NanumGothic.ttf"
  echo "$latin $hangul" >"$fonts/.stamp"
  staged=1
fi
# The wasm packs the data again when this changes.
[[ $staged == 0 && -f "$stage/stamp" ]] || date +%s%N >"$stage/stamp"

# 3. The wasm.
cmake --preset web -B "$web" -DFROG_WEB_DATA_DIR="$(cd "$stage" && pwd)" >/dev/null
cmake --build "$web" -j "$jobs" --target frog_game

# 4. The page around it, precompressed for the server; kept as it is when nothing in it changed,
#    so phones keep their offline copy.
page_key=$(cat engine/platform/web/shell/* "$web"/app/web/frog_game.{js,wasm,data} | sha256sum)
if [[ ! -f "$out/index.html" || "$(cat "$web/page.key" 2>/dev/null)" != "$out $page_key" ]]; then
  rm -rf "$out"
  mkdir -p "$out"
  cp engine/platform/web/shell/* "$out/"
  cp "$web"/app/web/frog_game.{js,wasm,data} "$out/"
  cp "$stage/assets/frog_front.png" "$out/icon.png"
  # A new build name in the offline cache, so phones drop the old files.
  sed -i "s/frogpond-v1/frogpond-$(date +%Y%m%d%H%M%S)/" "$out/sw.js"
  for f in "$out"/*; do
    case $f in *.png) continue ;; esac
    gzip -9 -k -f "$f"
    brotli -q 11 -k -f "$f"
  done
  echo "$out $page_key" >"$web/page.key"
fi

echo "web build in $out"
port=${FROG_PORT:-8080}
echo "serve it: $host/server/frog-rank --port $port --db ranking.db --static $out"
echo "then open http://127.0.0.1:$port/ (scripts/run.sh serves build/release/web this way)"
