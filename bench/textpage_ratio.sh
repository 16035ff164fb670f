#!/bin/sh
# Text pages beside pdftotext -raw: vxtext builds the text page of every
# page of each corpus file (and writes nothing), pdftotext -raw extracts the
# same pages to /dev/null. Each file runs REPEAT times with each tool,
# interleaved so that load from other processes hits both alike; the
# smallest CPU time (user + sys, perf stat task-clock) of each counts.
# Prints the per-file figures and the corpus total with vxtext's ratio.
#
#   bench/textpage_ratio.sh path/to/vxtext [repeat]   (default 5; a release build)
set -e
VXTEXT=${1:?usage: textpage_ratio.sh path/to/vxtext [repeat]}
REPEAT=${2:-5}
CORPUS=$(dirname "$0")/../../shared/corpus/sample-files
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

find "$CORPUS" -name '*.pdf' | sort | while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  v=99999 p=99999
  i=0
  while [ $i -lt "$REPEAT" ]; do
    v=$(lesser "$(cpu "$VXTEXT" $pass "$pdf" none)" "$v")
    p=$(lesser "$(cpu pdftotext -q -raw $pw "$pdf" /dev/null)" "$p")
    i=$((i + 1))
  done
  echo "$v $p $(basename "$pdf")"
done >"$OUT/rows"
echo " vxtext pdftot ratio file"
awk '{printf "%7.4f %6.4f %5.2fx %s\n", $1, $2, $1 / $2, $3}' "$OUT/rows"
awk '{v += $1; p += $2}
     END {printf "%7.4f %6.4f %5.2fx TOTAL\n", v, p, v / p}' "$OUT/rows"
