#!/bin/sh
# Text pages beside pdftotext -raw: vxtext builds the text page of every
# page of each file (and writes nothing), pdftotext -raw extracts the same
# pages to /dev/null. Each file runs REPEAT times with each tool,
# interleaved so that load from other processes hits both alike; the
# smallest CPU time (user + sys, perf stat task-clock) of each counts.
# Prints the per-file figures and the total with vxtext's ratio.
#
#   bench/textpage_ratio.sh path/to/vxtext [repeat] [file|folder ...]
#
# repeat defaults to 5 (use a release build). The files default to
# VX_BENCH_FILES (a file or folder, e.g. ../shared/corpus/sample-files),
# else to the files bench/gen_bench_files.py writes. A file a tool fails on
# is reported and left out of the totals; when that tool is ours, the
# status is 1.
set -e
VXTEXT=${1:?usage: textpage_ratio.sh path/to/vxtext [repeat] [file|folder ...]}
REPEAT=${2:-5}
shift $(($# < 2 ? $# : 2))
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
. "$(dirname "$0")/bench_files.sh"
need_tools perf pdftotext "$VXTEXT"
bench_files "$@"

: >"$OUT/rows"
: >"$OUT/failed"
: >"$OUT/refused"
while read -r pdf; do
  pass=""
  pw=""
  case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
  v=99999 p=99999
  bad=""
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run "$VXTEXT" $pass "$pdf" none) && v=$(lesser "$t" "$v") || bad="$bad vxtext"
    t=$(cpu_run pdftotext -q -raw $pw "$pdf" /dev/null) && p=$(lesser "$t" "$p") ||
      bad="$bad pdftotext"
    i=$((i + 1))
  done
  leave_out "$pdf" vxtext "$bad" || echo "$v $p $(basename "$pdf")" >>"$OUT/rows"
done <"$OUT/files"
echo " vxtext pdftot ratio file"
awk '{printf "%7.4f %6.4f %5.2fx %s\n", $1, $2, $1 / $2, $3}' "$OUT/rows"
awk '{v += $1; p += $2}
     END {if (NR) printf "%7.4f %6.4f %5.2fx TOTAL\n", v, p, v / p}' "$OUT/rows"
measured_status
