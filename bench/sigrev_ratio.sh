#!/bin/sh
# The revision-attack detector on generated signed files of 10 and 100
# incremental revisions (one signature each, every revision scanned):
# `vxsigrev` beside `qpdf --check` on the same files, interleaved so that
# load from other processes hits both alike. Prints the smallest CPU time
# (user + system, perf task clock) of each and our ratio.
#
#   bench/sigrev_ratio.sh path/to/vxsigrev [repeat]   (default 5)
set -e
VXSIGREV=${1:?usage: sigrev_ratio.sh path/to/vxsigrev [repeat]}
REPEAT=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
MAKE="$HERE/../tests/data/pdf/signatures/make_revisions.py"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

for n in 10 100; do
  file="$OUT/chain-$n.pdf"
  python3 "$MAKE" chain "$n" "$file"
  "$VXSIGREV" "$file" >/dev/null || { echo "vxsigrev failed on $file" >&2; exit 1; }
  : >"$OUT/ours"
  : >"$OUT/theirs"
  i=0
  while [ $i -lt "$REPEAT" ]; do
    cpu "$VXSIGREV" "$file" >>"$OUT/ours"
    cpu qpdf --check "$file" >>"$OUT/theirs"
    i=$((i + 1))
  done
  ours=$(min <"$OUT/ours")
  theirs=$(min <"$OUT/theirs")
  awk -v n="$n" -v a="$ours" -v b="$theirs" \
    'BEGIN {printf "%3d revisions: vxsigrev %.4f s, qpdf --check %.4f s, ratio %.2f\n", n, a, b, (b > 0 ? a / b : 0)}'
done
