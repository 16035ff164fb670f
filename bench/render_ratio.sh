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

cpu() {  # prints the CPU seconds of the command (task clock, ms precision)
  perf stat -x, -e task-clock -o "$OUT/time" "$@" >/dev/null 2>&1 || true
  awk -F, '/task-clock/ {printf "%.4f\n", $1 / 1000}' "$OUT/time"
}

find "$CORPUS" -name '*.pdf' | sort | while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  v=99999 m=99999 p=99999
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu "$VXRENDER" -r "$DPI" $pass "$pdf" "$OUT/v"); v=$(echo "$t $v" | awk '{print ($1 < $2) ? $1 : $2}')
    t=$(cpu mutool draw -q -r "$DPI" $pass -o "$OUT/m-%d.png" "$pdf"); m=$(echo "$t $m" | awk '{print ($1 < $2) ? $1 : $2}')
    t=$(cpu pdftoppm -r "$DPI" $pw -png "$pdf" "$OUT/p"); p=$(echo "$t $p" | awk '{print ($1 < $2) ? $1 : $2}')
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
    i=$((i + 1))
  done
  echo "$v $m $p $(basename "$pdf")"
done >"$OUT/rows"
echo "  lost  vxrend mutool pdftop ratio file"
awk '{printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %s\n", $1 - $2, $1, $2, $3, $1 / $2, $4}' "$OUT/rows" | sort -r -g
awk '{v += $1; m += $2; p += $3}
     END {printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx TOTAL\n", v - m, v, m, p, v / m}' "$OUT/rows"
