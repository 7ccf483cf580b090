#!/usr/bin/env bash
# The platform-free layers stay platform-free: engine/core and game include no engine/platform header
# and no platform library, and never test for the browser build; what the games are built from includes no
# test fake (engine/fakes/). And the products stand on nothing in tools/: the engine, the game, the replay,
# the games and the server include no tool's header. The build runs this; so does scripts/test.sh.
#   scripts/check-layers.sh [ROOT]   (default: the repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Headers of the window, graphics, sound, storage, network and browser libraries.
platform='engine/platform/|GLFW/|GLES2/|GLES3/|EGL/|GL/|AL/|X11/|sqlite3\.h|curl/|libpq-fe\.h|emscripten|stb_truetype\.h|stb_image|boost/'
status=0
# refuse LAYERS PATTERN WHY: every include in LAYERS of a header whose path starts as PATTERN says.
refuse() {
  local layer
  for layer in $1; do
    [[ -d "$root/$layer" ]] || continue
    while IFS= read -r hit; do
      echo "$hit: $layer must not include $3" >&2
      status=1
    done < <(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]$2" "$root/$layer" || true)
  done
}
refuse "engine/core game" "($platform)" "a platform header (it belongs in engine/platform/)"
refuse "engine/core engine/platform game app" "engine/fakes/" "a test fake (engine/fakes/ is for tests and tools)"
refuse "engine game replay app server" "tools/" "a tool's header (tools stand on the products, not under them)"
for layer in engine/core game; do
  [[ -d "$root/$layer" ]] || continue
  while IFS= read -r hit; do
    echo "$hit: $layer must not test for the browser build (that belongs in engine/platform/ or main)" >&2
    status=1
  done < <(grep -rn --include='*.h' --include='*.cpp' "__EMSCRIPTEN__" "$root/$layer" || true)
done
exit $status
