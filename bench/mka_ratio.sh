#!/bin/sh
# Writing 1,000 markup appearances (every path builder in turn, through the
# appearance writer) and saving incrementally: `mka_demo -n 1000` beside
# `qpdf` rewriting the file it made, interleaved so that load from other
# processes hits both alike. Prints the smallest CPU time (user + system,
# perf task clock) of each and our ratio.
#
#   bench/mka_ratio.sh path/to/mka_demo [repeat] [count]   (defaults 5, 1000)
set -e
DEMO=${1:?usage: mka_ratio.sh path/to/mka_demo [repeat] [count]}
REPEAT=${2:-5}
COUNT=${3:-1000}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

best_ours=""
best_qpdf=""
i=0
while [ "$i" -lt "$REPEAT" ]; do
  ours=$(cpu_run "$DEMO" -n "$COUNT" "$OUT/demo.pdf") || { echo "error: mka_demo failed" >&2; exit 1; }
  qpdf --check "$OUT/demo.pdf" >/dev/null
  theirs=$(cpu qpdf "$OUT/demo.pdf" "$OUT/qpdf.pdf")
  best_ours=$(printf '%s\n%s\n' "$ours" "$best_ours" | sed '/^$/d' | sort -g | head -1)
  best_qpdf=$(printf '%s\n%s\n' "$theirs" "$best_qpdf" | sed '/^$/d' | sort -g | head -1)
  i=$((i + 1))
done
echo "appearances: $COUNT"
echo "mka_demo: ${best_ours}s CPU"
echo "qpdf:     ${best_qpdf}s CPU"
awk -v a="$best_ours" -v b="$best_qpdf" 'BEGIN { printf "ratio (ours / qpdf): %.2f\n", a / b }'
