#!/usr/bin/env bash
# scripts/check-layers.sh refuses a platform include in engine/core or game, a test fake in what the games are
# built from and a tool's header in a product, and passes the real tree.
set -uo pipefail
repo=$1
check="$repo/scripts/check-layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$check" "$repo" || fail "the real tree does not pass"

cases=(
  'engine/core/a.cpp|#include <GLFW/glfw3.h>'
  'engine/core/scene/b.h|#include "engine/platform/glfw/glfw_window.h"'
  'game/round/c.cpp|  #  include <AL/al.h>'
  'game/d.cpp|#include <sqlite3.h>'
  'game/title/e.cpp|#include <curl/curl.h>'
  'engine/core/f.cpp|#include <emscripten/html5.h>'
  'game/g.h|#ifdef __EMSCRIPTEN__'
  'app/h.cpp|#include "engine/fakes/memory_settings.h"'
  'engine/platform/web/i.cpp|#include "engine/fakes/scripted_http.h"'
  'server/h.cpp|#include "tools/headless_runner/runner.h"'
  'replay/i.h|#include "tools/replay/x.h"'
)
for c in "${cases[@]}"; do
  file=${c%%|*} line=${c#*|}
  rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")" "$tmp/tree/engine/core" "$tmp/tree/engine/platform/glfw"
  printf '#include <vector>\n#include "engine/core/engine.h"\n' > "$tmp/tree/engine/core/ok.cpp"
  printf '#include <GLFW/glfw3.h>\n' > "$tmp/tree/engine/platform/glfw/fine.cpp"
  printf '%s\n' "$line" > "$tmp/tree/$file"
  if out=$(bash "$check" "$tmp/tree" 2>&1); then fail "not refused: $file: $line"; fi
  [[ "$out" == *"$file:1:"* ]] || fail "the refusal does not name $file: $out"
  [[ "$out" != *ok.cpp* && "$out" != *fine.cpp* ]] || fail "a clean file was refused: $out"
done
echo "layer check: ${#cases[@]} kinds of include out of place refused"
