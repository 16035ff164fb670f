#!/bin/sh
# The signature module on generated forms: `vxsigfields load` (open, the
# collection of 500 signature fields loaded) and `vxsigfields lock` (a
# 5,000-field form after 10 signatures: lock every field for one more and
# ask, for every field, whether a signature locks it), each beside
# `qpdf --json --json-key=acroform` on the same file, interleaved so that
# load from other processes hits both alike. Prints the smallest CPU time
# (user + system) of each and our ratio.
#
#   bench/sigfields_ratio.sh path/to/vxsigfields [repeat]   (default 5)
set -e
VXSIGFIELDS=${1:?usage: sigfields_ratio.sh path/to/vxsigfields [repeat]}
REPEAT=${2:-5}
HERE=$(cd "$(dirname "$0")" && pwd)
MAKE="$HERE/../tests/reader/modules/Signature/sg_fixtures.py"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

python3 "$MAKE" many "$OUT/sig500.pdf" 500
python3 "$MAKE" bigform "$OUT/form5000.pdf" 5000 10
for job in "load sig500.pdf" "lock form5000.pdf"; do
  set -- $job
  file="$OUT/$2"
  "$VXSIGFIELDS" "$1" "$file" >/dev/null 2>&1 || { echo "vxsigfields $1 failed on $file" >&2; exit 1; }
  : >"$OUT/ours"
  : >"$OUT/theirs"
  i=0
  while [ $i -lt "$REPEAT" ]; do
    cpu "$VXSIGFIELDS" "$1" "$file" >>"$OUT/ours"
    cpu qpdf --json --json-key=acroform "$file" >>"$OUT/theirs"
    i=$((i + 1))
  done
  ours=$(min <"$OUT/ours")
  theirs=$(min <"$OUT/theirs")
  awk -v j="$1 $2" -v a="$ours" -v b="$theirs" \
    'BEGIN {printf "%-18s vxsigfields %.4f s, qpdf --json %.4f s, ratio %.2f\n", j, a, b, (b > 0 ? a / b : 0)}'
done
