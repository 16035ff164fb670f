#!/bin/sh
# The builders.pdf cells that the device utilities can draw, painted at
# 144 dpi by vx_bench (BM_WidgetDrawBuilderCells, CPU time per page) beside
# `pdftoppm -r 144` rendering the builders.pdf page (perf task clock),
# interleaved. Prints the smallest CPU time of each and our ratio.
#
#   bench/widget_ratio.sh path/to/vx_bench path/to/builders.pdf [repeat]
# builders.pdf: VX_RENDER_KEEP=dir test_widget --gtest_filter='PdwBuildersPdf*'
set -e
BENCH=${1:?usage: widget_ratio.sh vx_bench builders.pdf [repeat]}
PDF=${2:?usage: widget_ratio.sh vx_bench builders.pdf [repeat]}
REPEAT=${3:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

best_ours=
best_tool=
i=0
while [ "$i" -lt "$REPEAT" ]; do
  ours=$("$BENCH" --benchmark_filter=BM_WidgetDrawBuilderCells 2>/dev/null |
    awk '/^BM_WidgetDrawBuilderCells/ { v = $4; u = $5;
      v /= (u == "ns" ? 1e9 : u == "us" ? 1e6 : u == "ms" ? 1e3 : 1); printf "%.6f\n", v }')
  perf stat -x, -e task-clock -o "$OUT/time" pdftoppm -r 144 -singlefile -png "$PDF" "$OUT/p" \
    >/dev/null 2>&1 || { echo "error: pdftoppm failed on $PDF" >&2; exit 1; }
  tool=$(awk -F, '/task-clock/ {printf "%.6f\n", $1 / 1000}' "$OUT/time")
  best_ours=$(printf '%s\n%s\n' "$ours" "$best_ours" | grep . | sort -g | head -1)
  best_tool=$(printf '%s\n%s\n' "$tool" "$best_tool" | grep . | sort -g | head -1)
  i=$((i + 1))
done
if [ -z "$best_ours" ] || [ -z "$best_tool" ]; then
  echo "error: nothing was measured (vx_bench's BM_WidgetDrawBuilderCells, pdftoppm on $PDF)" >&2
  exit 1
fi
echo "device utilities: ${best_ours}s  pdftoppm -r 144: ${best_tool}s"
awk -v a="$best_ours" -v b="$best_tool" 'BEGIN { printf "ratio ours/pdftoppm: %.3f\n", a / b }'
