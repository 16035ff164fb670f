#!/bin/sh
# Per-file comparison of vxrender with mutool draw (and pdftoppm): renders
# each corpus file REPEAT times with each tool, interleaved so that load
# from other processes hits all tools alike, and prints the smallest
# CPU time (perf stat task-clock) of each tool and vxrender's ratio to mutool. Sorted by
# the time vxrender loses, so the files worth profiling come first.
#
#   bench/render_ratio.sh path/to/vxrender [dpi] [repeat]   (default 72 5)
set -e
VXRENDER=${1:?usage: render_ratio.sh path/to/vxrender [dpi] [repeat]}
DPI=${2:-72}
REPEAT=${3:-5}
CORPUS=$(dirname "$0")/../../shared/corpus/sample-files
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

find "$CORPUS" -name '*.pdf' | sort | while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  v=99999 m=99999 p=99999
  i=0
  while [ $i -lt "$REPEAT" ]; do
    v=$(lesser "$(cpu "$VXRENDER" -r "$DPI" $pass "$pdf" "$OUT/v")" "$v")
    m=$(lesser "$(cpu mutool draw -q -r "$DPI" $pass -o "$OUT/m-%d.png" "$pdf")" "$m")
    p=$(lesser "$(cpu pdftoppm -r "$DPI" $pw -png "$pdf" "$OUT/p")" "$p")
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
    i=$((i + 1))
  done
  echo "$v $m $p $(basename "$pdf")"
done >"$OUT/rows"
echo "  lost  vxrend mutool pdftop ratio file"
awk '{printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %s\n", $1 - $2, $1, $2, $3, $1 / $2, $4}' "$OUT/rows" | sort -r -g
awk '{v += $1; m += $2; p += $3}
     END {printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx TOTAL\n", v - m, v, m, p, v / m}' "$OUT/rows"
