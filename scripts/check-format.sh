#!/usr/bin/env bash
# Lists the C and C++ files whose layout differs from .clang-format; exits 1 when there are any.
#   scripts/check-format.sh          check every tracked source
#   scripts/check-format.sh --fix    rewrite them in place
#   scripts/check-format.sh FILE...  check (or with --fix, rewrite) only these
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
[[ -n "$format" ]] || { echo "check-format: clang-format is not installed (apt-get install clang-format-14)" >&2; exit 2; }
fix=0
if [[ "${1:-}" == --fix ]]; then fix=1; shift; fi
if (($#)); then files=("$@"); else mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h'); fi

differ=0
for f in "${files[@]}"; do
  if ((fix)); then
    "$format" -i "$f"
  elif ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    differ=$((differ + 1))
  fi
done
if ((differ)); then
  echo "check-format: $differ of ${#files[@]} files differ from .clang-format (scripts/check-format.sh --fix rewrites them)" >&2
  exit 1
fi
