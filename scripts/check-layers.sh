#!/usr/bin/env bash
# The platform-free layers stay platform-free: engine/core and game include no engine/platform header
# and no platform library, and never test for the browser build; what the games are built from includes no
# test fake (engine/fakes/). And the products stand on nothing in tools/: the engine, the game, the replay, the
# games and the server include no tool's header. The build runs this; so does scripts/test.sh.
#   scripts/check-layers.sh [ROOT]   (default: the repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Headers of the window, graphics, sound, storage, network and browser libraries.
platform='engine/platform/|GLFW/|GLES2/|GLES3/|EGL/|GL/|AL/|X11/|sqlite3\.h|curl/|libpq-fe\.h|emscripten|stb_truetype\.h|stb_image|boost/'
status=0
for layer in engine/core game; do
  [[ -d "$root/$layer" ]] || continue
  while IFS= read -r hit; do
    echo "$hit: $layer must not include a platform header (it belongs in engine/platform/)" >&2
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($platform)" "$root/$layer" || true)
  while IFS= read -r hit; do
    echo "$hit: $layer must not test for the browser build (that belongs in engine/platform/ or main)" >&2
    status=1
  done < <(grep -rn --include='*.h' --include='*.cpp' "__EMSCRIPTEN__" "$root/$layer" || true)
done
for layer in engine/core engine/platform game app; do
  [[ -d "$root/$layer" ]] || continue
  while IFS= read -r hit; do
    echo "$hit: $layer must not include a test fake (engine/fakes/ is for the tests, the tools and the replay)" >&2
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]engine/fakes/" "$root/$layer" || true)
done
for layer in engine game replay app server; do
  [[ -d "$root/$layer" ]] || continue
  while IFS= read -r hit; do
    echo "$hit: $layer must not include a tool's header (tools stand on the products, not under them)" >&2
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"tools/" "$root/$layer" || true)
done
exit $status
