#!/bin/sh
# Per-file comparison of vxrender with mutool draw (and pdftoppm): renders
# each file REPEAT times with each tool, interleaved so that load from
# other processes hits all tools alike, and prints the smallest CPU time
# (perf stat task-clock) of each tool, vxrender's ratio to mutool, best and
# median, and the peak resident size of vxrender and mutool. Sorted by the
# time vxrender loses, so the files worth profiling come first.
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
need_tools perf mutool pdftoppm /usr/bin/time "$VXRENDER"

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
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run "$VXRENDER" -r "$DPI" $pass "$pdf" "$OUT/v") && echo "$t" >>"$OUT/tv" ||
      bad="$bad vxrender"
    t=$(cpu_run mutool draw -q -r "$DPI" $pass -o "$OUT/m-%d.png" "$pdf") &&
      echo "$t" >>"$OUT/tm" || bad="$bad mutool"
    t=$(cpu_run pdftoppm -r "$DPI" $pw -png "$pdf" "$OUT/p") && echo "$t" >>"$OUT/tp" ||
      bad="$bad pdftoppm"
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
    i=$((i + 1))
  done
  # The peak resident size, from one more run of each.
  if [ -z "$bad" ]; then
    kv=$(peak_kb "$VXRENDER" -r "$DPI" $pass "$pdf" "$OUT/v")
    km=$(peak_kb mutool draw -q -r "$DPI" $pass -o "$OUT/m-%d.png" "$pdf")
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png
  fi
  leave_out "$pdf" vxrender "$bad" ||
    echo "$(min <"$OUT/tv") $(min <"$OUT/tm") $(min <"$OUT/tp") $(median <"$OUT/tv")" \
      "$(median <"$OUT/tm") $kv $km $(basename "$pdf")" >>"$OUT/rows"
done <"$OUT/files"
echo "  lost  vxrend mutool pdftop  best median  vx KB  mu KB file"
awk '{printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %5.2fx %6d %6d %s\n", $1 - $2, $1, $2, $3,
      $1 / $2, $4 / $5, $6, $7, $8}' "$OUT/rows" | sort -r -g
awk '{v += $1; m += $2; p += $3; mv += $4; mm += $5
      if ($6 > kv) kv = $6
      if ($7 > km) km = $7}
     END {if (NR) printf "%+7.3f %6.3f %6.3f %6.3f %5.2fx %5.2fx %6d %6d TOTAL\n", v - m, v, m,
          p, v / m, mv / mm, kv, km}' "$OUT/rows"
measured_status
