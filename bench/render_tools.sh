#!/bin/sh
# Renders every page of the shared corpus to PNG files with vxrender,
# mutool draw and pdftoppm, each file as a whole process, at each given
# resolution, and prints per tool the total user+system time and the
# largest peak resident size (from /usr/bin/time -v).
#
#   bench/render_tools.sh path/to/vxrender [dpi...]     (default 72 150)
set -e
VXRENDER=${1:?usage: render_tools.sh path/to/vxrender [dpi...]}
shift
DPIS=${*:-72 150}
# VX_BENCH_FILES names another folder of PDF files (such as fixtures dumped
# by the render tests with VX_SHADING_DUMP).
CORPUS=${VX_BENCH_FILES:-$(dirname "$0")/../../shared/corpus/sample-files}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

run() {  # tool label, then the command; appends "seconds kb" to $OUT/label
  label=$1
  shift
  /usr/bin/time -v -o "$OUT/time" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
              END {printf "%.3f %d\n", u + s, m}' "$OUT/time" >>"$OUT/$label"
}

for dpi in $DPIS; do
  for tool in vxrender mutool pdftoppm; do : >"$OUT/$tool-$dpi"; done
  find "$CORPUS" -name '*.pdf' | sort | while read -r pdf; do
    pass=""
    pw=""
    case "$pdf" in *libreoffice-writer-password.pdf) pass="-p openpassword"; pw="-upw openpassword" ;; esac
    run "vxrender-$dpi" "$VXRENDER" -r "$dpi" $pass "$pdf" "$OUT/v"
    run "mutool-$dpi" mutool draw -q -r "$dpi" $pass -o "$OUT/m-%d.png" "$pdf"
    run "pdftoppm-$dpi" pdftoppm -r "$dpi" $pw -png "$pdf" "$OUT/p"
    rm -f "$OUT"/v-*.png "$OUT"/m-*.png "$OUT"/p-*.png
  done
  for tool in vxrender mutool pdftoppm; do
    awk -v t="$tool" -v d="$dpi" '{s += $1; if ($2 > m) m = $2}
        END {printf "%-9s %4s dpi: %8.2f s total, peak %7d KB\n", t, d, s, m}' "$OUT/$tool-$dpi"
  done
done
