#!/bin/sh
# The markup tools beside pdftotext -bbox: vxmarkup highlights every page
# of a generated 200-page text file in one drag and saves incrementally;
# pdftotext -bbox writes the same file's word boxes to /dev/null. Each runs
# REPEAT times, interleaved; the smallest CPU time (user + sys) counts.
# Prints both times, vxmarkup's ratio, and vxmarkup's own line (with the
# largest zigzag vertex count a squiggly over the same text takes).
#
#   bench/markup_ratio.sh path/to/vxmarkup [repeat] [pages]
set -e
VXMARKUP=${1:?usage: markup_ratio.sh path/to/vxmarkup [repeat] [pages]}
REPEAT=${2:-5}
PAGES=${3:-200}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
. "$(dirname "$0")/bench_files.sh"
need_tools perf pdftotext python3 "$VXMARKUP"
python3 "$(dirname "$0")/gen_text_pages.py" "$PAGES" "$OUT/text.pdf"
v=99999 p=99999
i=0
while [ $i -lt "$REPEAT" ]; do
  t=$(cpu_run "$VXMARKUP" "$OUT/text.pdf" "$OUT/marked.pdf") || {
    echo "error: vxmarkup failed" >&2
    exit 1
  }
  v=$(lesser "$t" "$v")
  t=$(cpu_run pdftotext -q -bbox "$OUT/text.pdf" /dev/null) || {
    echo "error: pdftotext failed" >&2
    exit 1
  }
  p=$(lesser "$t" "$p")
  i=$((i + 1))
done
echo "vxmarkup pdftotext-bbox ratio pages"
awk -v v="$v" -v p="$p" -v n="$PAGES" 'BEGIN {printf "%8.4f %14.4f %5.2fx %d\n", v, p, v / p, n}'
"$VXMARKUP" -z "$OUT/text.pdf" "$OUT/marked.pdf"
"$VXMARKUP" -z -t tool_squiggly "$OUT/text.pdf" "$OUT/squiggly.pdf"
