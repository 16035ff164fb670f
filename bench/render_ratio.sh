#!/bin/sh
# Per-file comparison of vxrender with mutool draw (and pdftoppm): renders
# each file REPEAT times with each tool, interleaved so that load from
# other processes hits all tools alike, and prints the smallest CPU time
# (perf stat task-clock) of each tool, vxrender's ratio to mutool, best and
# median, and the peak resident size of vxrender and mutool with their
# ratio (in the total, the largest ratio of any file). Sorted by the time
# vxrender loses, so the files worth profiling come first.
#
#   bench/render_ratio.sh path/to/vxrender [dpi] [repeat] [file|folder ...]
#
# dpi and repeat default to 72 and 5. The files default to VX_BENCH_FILES
# (a file or folder, e.g. ../shared/corpus/sample-files), else to the files
# bench/gen_bench_files.py writes. A file a tool fails on is reported and
# left out of the totals; when that tool is ours, the status is 1. A page
# vxrender draws blank where pdftoppm draws something counts as a failure
# of vxrender.
#
# VX_RENDER_OUTPUT=none times drawing alone: vxrender -F none beside
# mutool draw -F pnm -o /dev/null (pdftoppm still writes PPM files, its
# cheapest output). VX_BENCH_CPU=N runs every tool pinned to core N
# (taskset), so that no run pays for moving between cores.
set -e
VXRENDER=${1:?usage: render_ratio.sh path/to/vxrender [dpi] [repeat] [file|folder ...]}
DPI=${2:-72}
REPEAT=${3:-5}
shift $(($# < 3 ? $# : 3))
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
. "$(dirname "$0")/bench_files.sh"
need_tools perf mutool pdftoppm identify /usr/bin/time "$VXRENDER"
PIN=""
if [ -n "${VX_BENCH_CPU:-}" ]; then
  need_tools taskset
  PIN="taskset -c $VX_BENCH_CPU"
fi
case "${VX_RENDER_OUTPUT:-png}" in
  png)
    VXOUT=""
    MUOUT="-o $OUT/m-%d.png"
    PPOUT="-png"
    ;;
  none)
    VXOUT="-F none"
    MUOUT="-F pnm -o /dev/null"
    PPOUT=""
    ;;
  *)
    echo "error: VX_RENDER_OUTPUT is png or none, not ${VX_RENDER_OUTPUT}" >&2
    exit 1
    ;;
esac

# The peak resident size in KB of the command (0 when it fails).
peak_kb() {
  /usr/bin/time -f "%M" -o "$OUT/peak" "$@" >/dev/null 2>&1 </dev/null && cat "$OUT/peak" ||
    echo 0
}
bench_files "$@"

: >"$OUT/rows"
: >"$OUT/failed"
: >"$OUT/refused"
while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  : >"$OUT/tv"
  : >"$OUT/tm"
  : >"$OUT/tp"
  kv=0 km=0
  bad=""
  # A page we draw blank where pdftoppm draws something is a failure of
  # ours, not a figure.
  blank_pages "$pdf" "$VXRENDER" "$DPI" "$pass" "$pw" || bad="$bad vxrender"
  i=0
  while [ -z "$bad" ] && [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run $PIN "$VXRENDER" -r "$DPI" $VXOUT $pass "$pdf" "$OUT/v") &&
      echo "$t" >>"$OUT/tv" || bad="$bad vxrender"
    t=$(cpu_run $PIN mutool draw -q -r "$DPI" $pass $MUOUT "$pdf") &&
      echo "$t" >>"$OUT/tm" || bad="$bad mutool"
    t=$(cpu_run $PIN pdftoppm -r "$DPI" $pw $PPOUT "$pdf" "$OUT/p") && echo "$t" >>"$OUT/tp" ||
      bad="$bad pdftoppm"
    rm -f "$OUT"/v-*.p?g "$OUT"/m-*.png "$OUT"/p-*.p?m "$OUT"/p-*.png
    i=$((i + 1))
  done
  # The peak resident size, from one more run of each.
  if [ -z "$bad" ]; then
    kv=$(peak_kb $PIN "$VXRENDER" -r "$DPI" $VXOUT $pass "$pdf" "$OUT/v")
    km=$(peak_kb $PIN mutool draw -q -r "$DPI" $pass $MUOUT "$pdf")
    rm -f "$OUT"/v-*.p?g "$OUT"/m-*.png
  fi
  leave_out "$pdf" vxrender "$bad" ||
    echo "$(min <"$OUT/tv") $(min <"$OUT/tm") $(min <"$OUT/tp") $(median <"$OUT/tv")" \
      "$(median <"$OUT/tm") $kv $km $(basename "$pdf")" >>"$OUT/rows"
done <"$OUT/files"
echo "  lost  vxrend mutool pdftop  best median  vx KB  mu KB   mem file"
awk '{printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %5.2fx %6d %6d %5.2fx %s\n", $1 - $2, $1, $2, $3,
      $1 / $2, $4 / $5, $6, $7, $6 / ($7 ? $7 : 1), $8}' "$OUT/rows" | sort -r -g
# The memory column of the total is the largest ratio of any file.
awk '{v += $1; m += $2; p += $3; mv += $4; mm += $5
      if ($6 > kv) kv = $6
      if ($7 > km) km = $7
      r = $6 / ($7 ? $7 : 1)
      if (r > kr) kr = r}
     END {if (NR) printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %5.2fx %6d %6d %5.2fx TOTAL\n", v - m, v,
          m, p, v / m, mv / mm, kv, km, kr}' "$OUT/rows"
measured_status
