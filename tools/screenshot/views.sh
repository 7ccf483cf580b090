#!/usr/bin/env bash
# Screenshots of the game's main views at 1080x1920 (title, round, end panels, ranking board, bonus game)
# into OUTDIR, so two builds can be compared picture by picture with compare.py.
#   tools/screenshot/views.sh FROG_SHOTS OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shots=${1:?usage: $0 FROG_SHOTS OUTDIR}
out=${2:?usage: $0 FROG_SHOTS OUTDIR}
mkdir -p "$out"
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT
printf '@0 set string serverUrl http://ranking.test/\n@3 tap btn_ScoreRank\n@4 reply R_padrank.php 200 2 %s\n' \
  '58973=Ann+Lee,053\n1234567=Bob,12345\n99=Cy,007\n5=Dee,002\n' >"$scripts/rank.txt"
printf '@0 set string bonusGame true\n@0 set int jump 60\n' >"$scripts/bonus.txt"
: >"$scripts/none.txt"
run() {
  "$here/../run_xvfb.sh" "$shots" --size 1080x1920 --seed 1 "$@" 2>>"$out/log.txt"
}
run --scene 0 --script "$scripts/none.txt" --shot "90:$out/title.png"
run --scene 0 --script "$scripts/rank.txt" --shot "150:$out/rank.png"
run --scene 0 --script "$scripts/bonus.txt" --shot "400:$out/bonus.png"
run --scene 1 --autoplay 12 --shot "700:$out/round.png"
run --scene 1 --autoplay 3 --shot "1300:$out/end.png"
