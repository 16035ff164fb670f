#!/bin/sh
# Per-file comparison of vxrender with mutool draw (and pdftoppm): renders
# each file REPEAT times with each tool, interleaved so that load from
# other processes hits all tools alike, and prints the smallest CPU time
# (perf stat task-clock) of each tool and vxrender's ratio to mutool. Sorted
# by the time vxrender loses, so the files worth profiling come first.
#
#   bench/render_ratio.sh path/to/vxrender [dpi] [repeat] [file|folder ...]
#
# dpi and repeat default to 72 and 5. The files default to VX_BENCH_FILES
# (a file or folder, e.g. ../shared/corpus/sample-files), else to the files
# bench/gen_bench_files.py writes. A file a tool fails on is reported and
# left out of the totals; when that tool is ours, the status is 1.
set -e
VXRENDER=${1:?usage: render_ratio.sh path/to/vxrender [dpi] [repeat] [file|folder ...]}
DPI=${2:-72}
REPEAT=${3:-5}
shift $(($# < 3 ? $# : 3))
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
. "$(dirname "$0")/bench_files.sh"
need_tools perf mutool pdftoppm "$VXRENDER"
bench_files "$@"

: >"$OUT/rows"
: >"$OUT/failed"
: >"$OUT/refused"
while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  v=99999 m=99999 p=99999
  bad=""
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run "$VXRENDER" -r "$DPI" $pass "$pdf" "$OUT/v") && v=$(lesser "$t" "$v") ||
      bad="$bad vxrender"
    t=$(cpu_run mutool draw -q -r "$DPI" $pass -o "$OUT/m-%d.png" "$pdf") &&
      m=$(lesser "$t" "$m") || bad="$bad mutool"
    t=$(cpu_run pdftoppm -r "$DPI" $pw -png "$pdf" "$OUT/p") && p=$(lesser "$t" "$p") ||
      bad="$bad pdftoppm"
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
    i=$((i + 1))
  done
  leave_out "$pdf" vxrender "$bad" || echo "$v $m $p $(basename "$pdf")" >>"$OUT/rows"
done <"$OUT/files"
echo "  lost  vxrend mutool pdftop ratio file"
awk '{printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %s\n", $1 - $2, $1, $2, $3, $1 / $2, $4}' "$OUT/rows" | sort -r -g
awk '{v += $1; m += $2; p += $3}
     END {if (NR) printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx TOTAL\n", v - m, v, m, p, v / m}' "$OUT/rows"
measured_status
