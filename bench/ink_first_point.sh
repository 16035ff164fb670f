#!/usr/bin/env bash
# The first ink point after a pen press beside the one frame (16 ms) it
# must show within, and beside the later points: REPEAT runs (default 7) of
# the ink tool's figures (test_annots, IA_ToolBench: the tool taken up on a
# 1920 x 1080 foreground, a 200 Hz stroke pressed, drawn and repainted
# through the tool handler as the page view does). Each run must pass (the
# stroke painted, the commit's box as ImageMagick's). Best and median of
# each figure. Usage: ink_first_point.sh BUILD_DIR [REPEAT]
set -euo pipefail
build=${1:-build/release}
repeat=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < repeat; i++)); do
  QT_QPA_PLATFORM=offscreen "$build/tests/test_annots" --gtest_filter='IA_ToolBench.*' \
    > "$work/out" 2>&1 || {
    cat "$work/out" >&2
    exit 1
  }
  sed -n 's/.*ink point .*first \([0-9.]*\) ms, mean \([0-9.]*\) ms.*worst after the first \([0-9.]*\) ms;.*/\1 \2 \3/p' \
    "$work/out" >> "$work/figures"
done
[[ $(wc -l < "$work/figures") -eq $repeat ]] || {
  echo "ink_first_point: the figures line is missing" >&2
  exit 1
}
stats() {  # column: best and median
  cut -d' ' -f"$1" "$work/figures" | sort -g | awk '{v[NR] = $1} END {
    printf "%.3f %.3f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}
read -r fb fm <<< "$(stats 1)"
read -r mb mm <<< "$(stats 2)"
read -r lb lm <<< "$(stats 3)"
echo "ink tool, $repeat runs (ms)      best   median"
printf 'first point                %8s %8s\n' "$fb" "$fm"
printf 'mean point                 %8s %8s\n' "$mb" "$mm"
printf 'worst after the first      %8s %8s\n' "$lb" "$lm"
awk -v fb="$fb" -v fm="$fm" -v lb="$lb" -v lm="$lm" 'BEGIN {
  printf "first point / 16 ms frame: best %.3f, median %.3f\n", fb / 16, fm / 16
  printf "first point / worst later point: best %.2f, median %.2f\n", fb / lb, fm / lm }'
