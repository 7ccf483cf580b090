#!/usr/bin/env bash
# Builds the browser game into the folder the ranking server serves (default build/release/web, the one
# scripts/run.sh passes to --static): the page, and the game's files named by their content, each
# compressible one with .gz and .br copies beside it.
#   scripts/build-web.sh [OUTDIR]
# FROG_HOST_BUILD: the native build that draws the pictures (default build/release).
# FROG_WEB_BUILD: the emscripten build folder (default build/web).
# FROG_JOBS: parallel build jobs (default: every core).
# FROG_WEB_TEST=1: the game with the browser tests' page hooks and the round replay (frog_game_test).
set -euo pipefail
cd "$(dirname "$0")/.."

[[ "${FROG_SKIP_DEPS:-0}" == 1 ]] || bash scripts/install-deps.sh
out=${1:-build/release/web}
host=${FROG_HOST_BUILD:-build/release}
web=${FROG_WEB_BUILD:-build/web}
stage=$web/stage
jobs=${FROG_JOBS:-$(nproc)}
# Debian's emscripten finds its JavaScript parser only here.
export NODE_PATH=/usr/share/nodejs
py=/usr/bin/python3
step() { echo "web build: $*"; }

# 1. The pictures, drawn by the native asset generator.
step "pictures and sounds from the asset generator, font pieces ($host)"
[[ -f "$host/CMakeCache.txt" ]] || cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host" -j "$jobs" --target assets font_pieces picture_scales

# 2. What the page loads: scenes, pictures as WebP and where they lie on the texture pages, font pieces.
#    Sounds are not downloaded: a worker synthesises them. Each part is made again only when what it
#    is made from changes.
pictures_key=$({
  cat scripts/build-web.sh content/assets.json content/scene_flow.json
  find content/scenes "$host/assets" -type f \( -name '*.json' -o -name '*.png' \) | sort | xargs cat
} | sha256sum)
if [[ ! -d "$stage/pictures" || "$(cat "$web/pictures.key" 2>/dev/null)" != "$pictures_key" ]]; then
  step "pictures to WebP"
  rm -rf "$stage/pictures" "$stage/original" "$stage/content" "$stage/quant" "$stage/assets"
  mkdir -p "$stage/pictures" "$stage/original" "$stage/content" "$stage/quant" "$stage/assets"
  cp -r content/scenes "$stage/content/"
  cp content/assets.json "$stage/content/"
  cp content/scene_flow.json "$stage/"
  # Where each picture lies on the texture pages; the page lays the pages out of the pictures.
  cp "$host/assets/atlas.json" "$stage/assets/"
  "$py" - "$host/assets" "$stage/quant" "$stage/pictures" "$stage/original" <<'EOF'
# Each picture as the smaller of two WebPs that both look like the original: lossy from the original
# (soft painted art), or lossless from a 256-colour palette (flat art with hard edges). The big soft
# pictures go at half size: the phone scales them up smoothly. The originals go along losslessly,
# for the page that shows them side by side with the shipped ones.
import io, os, subprocess, sys
from PIL import Image
src, quant, dst, original = sys.argv[1:5]
half = {"title_bg", "title_logo", "pond_bg", "load_panel"}
files = sorted(f for f in os.listdir(src) if f.endswith(".png"))
def sized(f):
    img = Image.open(os.path.join(src, f)).convert("RGBA")
    if f[:-4] in half:
        img = img.resize((img.width // 2, img.height // 2), Image.LANCZOS)
    return img
for f in files:
    sized(f).save(os.path.join(quant, f))
subprocess.run(["pngquant", "--quality=40-75", "--speed", "1", "--strip", "--force", "--ext", ".png"]
               + [os.path.join(quant, f) for f in files], check=False)
for f in files:
    lossy, palette = io.BytesIO(), io.BytesIO()
    sized(f).save(lossy, "WEBP", quality=75, method=6)
    Image.open(os.path.join(quant, f)).convert("RGBA").save(palette, "WEBP", lossless=True, quality=100, method=6)
    best = min(lossy, palette, key=lambda b: b.tell())
    with open(os.path.join(dst, f[:-4] + ".webp"), "wb") as out:
        out.write(best.getvalue())
    Image.open(os.path.join(src, f)).convert("RGBA").save(os.path.join(original, f[:-4] + ".webp"),
                                                          lossless=True, quality=0, method=0)
EOF
  echo "$pictures_key" >"$web/pictures.key"
fi
# The font pieces, cut by the native build (every script a name may use, in small pieces by letter range).
fonts=$host/fonts

# 3. The wasm and the sound worker.
step "wasm (emscripten, $web)"
cmake --preset web -B "$web" >/dev/null
game=frog_game
[[ "${FROG_WEB_TEST:-0}" != 1 ]] || game=frog_game_test
cmake --build "$web" -j "$jobs" --target "$game" frog_sounds frog_pages

# 4. The page around them; laid again only when something in it changed. The first pack carries only the
#    pictures the first scene draws in its first two seconds.
"$host/tools/picture_scales/picture_scales" --shown-first 0 120 >"$stage/shown_first.txt"
page_key=$({ cat engine/platform/web/shell/* app/web/lay_page.py "$web"/app/web/{$game,frog_sounds}.{js,wasm} "$web"/app/web/frog_pages.wasm
  cat "$stage/shown_first.txt"
  find "$stage/content" "$stage/assets" "$stage/pictures" "$stage/original" "$fonts" -type f | sort | xargs cat; } | sha256sum)
if [[ ! -f "$out/index.html" || "$(cat "$web/page.key" 2>/dev/null)" != "$out $page_key" ]]; then
  step "page into $out"
  "$py" app/web/lay_page.py --shell engine/platform/web/shell --stage "$stage" --fonts "$fonts" --game "$web/app/web" --game-name "$game" --shown-first "$stage/shown_first.txt" \
    --icon "$host/assets/frog_front.png" --out "$out"
  echo "$out $page_key" >"$web/page.key"
fi
step "done: $out (scripts/run.sh serves it)"
