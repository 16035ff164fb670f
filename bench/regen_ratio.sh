#!/bin/sh
# Parsing and regenerating every page's content, then saving: vxsave -c
# beside `mutool clean -s` (which also rewrites content streams) on every
# file, interleaved so that load from other processes hits all alike. Our
# writer compresses the new streams, so `mutool clean -sz` (which
# compresses too) is timed as well. Prints the smallest CPU time (user +
# system, perf task clock) of each per file and our ratios to both, then
# the totals.
#
#   bench/regen_ratio.sh path/to/vxsave [repeat] [file|folder ...]
#
# repeat defaults to 5. The files default to VX_BENCH_FILES (a file or
# folder, e.g. ../shared/corpus/sample-files), else to the files
# bench/gen_bench_files.py writes. A file a tool fails on is reported and
# left out of the totals; when that tool is ours, the status is 1.
set -e
VXSAVE=${1:?usage: regen_ratio.sh path/to/vxsave [repeat] [file|folder ...]}
REPEAT=${2:-5}
shift $(($# < 2 ? $# : 2))
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
. "$(dirname "$0")/bench_files.sh"
need_tools perf mutool "$VXSAVE"
bench_files "$@"

: >"$OUT/rows"
: >"$OUT/failed"
: >"$OUT/refused"
while read -r pdf; do
  vp="" mp=""
  case "$pdf" in *libreoffice-writer-password.pdf) vp="-p openpassword"; mp="-p openpassword" ;; esac
  v=99999 m=99999 z=99999
  bad=""
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run "$VXSAVE" -c $vp "$pdf" "$OUT/v.pdf") && v=$(lesser "$t" "$v") ||
      bad="$bad vxsave"
    t=$(cpu_run mutool clean -s $mp "$pdf" "$OUT/m.pdf") && m=$(lesser "$t" "$m") ||
      bad="$bad mutool-s"
    t=$(cpu_run mutool clean -sz $mp "$pdf" "$OUT/z.pdf") && z=$(lesser "$t" "$z") ||
      bad="$bad mutool-sz"
    i=$((i + 1))
  done
  leave_out "$pdf" vxsave "$bad" || echo "$v $m $z $(basename "$pdf")" >>"$OUT/rows"
done <"$OUT/files"
echo " vxsave  -s    -sz   /-s   /-sz  file"
awk '{printf "%6.3f %6.3f %6.3f %5.2fx %5.2fx %s\n", $1, $2, $3, $1 / $2, $1 / $3, $4}' "$OUT/rows"
awk '{v += $1; m += $2; z += $3}
     END {if (NR) printf "%6.3f %6.3f %6.3f %5.2fx %5.2fx TOTAL\n", v, m, z, v / m, v / z}' "$OUT/rows"
measured_status
