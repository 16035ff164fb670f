#!/bin/sh
# Parsing and regenerating every page's content, then saving: vxsave -c
# beside `mutool clean -s` (which also rewrites content streams) on every
# corpus file, interleaved so that load from other processes hits all
# alike. Our writer compresses the new streams, so `mutool clean -sz`
# (which compresses too) is timed as well. Prints the smallest CPU time
# (user + system, perf task clock) of each per file and our ratios to both,
# then the totals.
#
#   bench/regen_ratio.sh path/to/vxsave [repeat]   (default 5)
set -e
VXSAVE=${1:?usage: regen_ratio.sh path/to/vxsave [repeat]}
REPEAT=${2:-5}
CORPUS=$(dirname "$0")/../../shared/corpus/sample-files
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

find "$CORPUS" -name '*.pdf' | sort | while read -r pdf; do
  vp="" mp=""
  case "$pdf" in *libreoffice-writer-password.pdf) vp="-p openpassword"; mp="-p openpassword" ;; esac
  v=99999 m=99999 z=99999
  i=0
  while [ $i -lt "$REPEAT" ]; do
    v=$(lesser "$(cpu "$VXSAVE" -c $vp "$pdf" "$OUT/v.pdf")" "$v")
    m=$(lesser "$(cpu mutool clean -s $mp "$pdf" "$OUT/m.pdf")" "$m")
    z=$(lesser "$(cpu mutool clean -sz $mp "$pdf" "$OUT/z.pdf")" "$z")
    i=$((i + 1))
  done
  echo "$v $m $z $(basename "$pdf")"
done >"$OUT/rows"
echo " vxsave  -s    -sz   /-s   /-sz  file"
awk '{printf "%6.3f %6.3f %6.3f %5.2fx %5.2fx %s\n", $1, $2, $3, $1 / $2, $1 / $3, $4}' "$OUT/rows"
awk '{v += $1; m += $2; z += $3}
     END {printf "%6.3f %6.3f %6.3f %5.2fx %5.2fx TOTAL\n", v, m, z, v / m, v / z}' "$OUT/rows"
