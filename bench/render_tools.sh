#!/bin/sh
# Renders every page of each file to PNG files with vxrender, mutool draw
# and pdftoppm, each file as a whole process, at each given resolution, and
# prints per tool the total user+system time and the largest peak resident
# size (from /usr/bin/time -v).
#
#   bench/render_tools.sh path/to/vxrender [dpi...]     (default 72 150)
#
# The files: VX_BENCH_FILES names a file or folder of PDF files (such as
# ../shared/corpus/sample-files, or fixtures dumped by the render tests
# with VX_SHADING_DUMP); without it, the files bench/gen_bench_files.py
# writes. A file a tool fails on is reported and left out of the totals;
# when that tool is ours, the status is 1. A page vxrender draws blank
# where pdftoppm draws something counts as a failure of vxrender.
set -e
VXRENDER=${1:?usage: render_tools.sh path/to/vxrender [dpi...]}
shift
DPIS=${*:-72 150}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/bench_files.sh"
need_tools /usr/bin/time mutool pdftoppm identify "$VXRENDER"
bench_files

# The tool, then the command; writes "seconds kb" to $OUT/one-tool, or adds
# the tool to $bad when the command fails.
run() {
  tool=$1
  shift
  if /usr/bin/time -v -o "$OUT/time" "$@" >/dev/null 2>&1 </dev/null; then
    awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
                END {printf "%.3f %d\n", u + s, m}' "$OUT/time" >"$OUT/one-$tool"
  else
    bad="$bad $tool"
  fi
}

: >"$OUT/failed"
: >"$OUT/refused"
: >"$OUT/rows"
for dpi in $DPIS; do
  for tool in vxrender mutool pdftoppm; do : >"$OUT/$tool-$dpi"; done
  while read -r pdf; do
    pass=""
    pw=""
    case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
    bad=""
    # A page we draw blank where pdftoppm draws something is a failure of
    # ours, not a figure.
    if blank_pages "$pdf" "$VXRENDER" "$dpi" "$pass" "$pw"; then
      run vxrender "$VXRENDER" -r "$dpi" $pass "$pdf" "$OUT/v"
      run mutool mutool draw -q -r "$dpi" $pass -o "$OUT/m-%d.png" "$pdf"
      run pdftoppm pdftoppm -r "$dpi" $pw -png "$pdf" "$OUT/p"
    else
      bad="$bad vxrender"
    fi
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
    # A file one tool fails on stays out of every total alike.
    if ! leave_out "$pdf" vxrender "$bad"; then
      for tool in vxrender mutool pdftoppm; do cat "$OUT/one-$tool" >>"$OUT/$tool-$dpi"; done
    fi
  done <"$OUT/files"
  for tool in vxrender mutool pdftoppm; do
    cat "$OUT/$tool-$dpi" >>"$OUT/rows"
    awk -v t="$tool" -v d="$dpi" '{s += $1; if ($2 > m) m = $2}
        END {printf "%-9s %4s dpi: %8.2f s total, peak %7d KB, %d files\n", t, d, s, m, NR}' \
      "$OUT/$tool-$dpi"
  done
done
measured_status
