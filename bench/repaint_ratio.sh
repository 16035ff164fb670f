#!/usr/bin/env bash
# Repainting one form widget in the viewer window beside rendering the
# whole view again (both from vxview -B: medians of RUNS, each put on a
# private 96-dpi X display) and beside `pdftoppm -r 96 -f 1 -l 1` (page 1
# at the screen's dpi into a PPM file; the smallest wall time of 5 runs).
#
#   bench/repaint_ratio.sh path/to/vxview [runs] [file.pdf ...]
#
# The files default to the build's sample form and the corpus's
# LibreOffice form. A run that fails ends the script with status 1.
set -euo pipefail
vxview=${1:?usage: repaint_ratio.sh path/to/vxview [runs] [file.pdf ...]}
shift
runs=${1:-50}
[[ $# -gt 0 ]] && shift
here=$(cd "$(dirname "$0")/.." && pwd)
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  files=("$(dirname "$(dirname "$(dirname "$vxview")")")/sample/sample-crf.pdf"
         "$here/../shared/corpus/sample-files/012-libreoffice-form/libreoffice-form.pdf")
fi
for tool in xvfb-run pdftoppm; do
  command -v "$tool" >/dev/null || { echo "repaint_ratio: $tool is missing" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%-28s %12s %12s %12s %10s %10s\n' file "widget ms" "view ms" "pdftoppm ms" "view/wid" "ppm/wid"
for file in "${files[@]}"; do
  [[ -f "$file" ]] || { echo "repaint_ratio: no file $file" >&2; exit 1; }
  out=$(env -u QT_QPA_PLATFORM xvfb-run -a -s '-noreset -screen 0 1024x1100x24 -dpi 96' \
        "$vxview" -B "$runs" -s 900x1000 "$file" 2>/dev/null) || { echo "repaint_ratio: vxview failed on $file" >&2; exit 1; }
  widget=$(sed -n 's/^widget .*: \([0-9.]*\) ms$/\1/p' <<<"$out")
  view=$(sed -n 's/^view .*: \([0-9.]*\) ms$/\1/p' <<<"$out")
  [[ -n "$widget" && -n "$view" ]] || { echo "repaint_ratio: no figures for $file: $out" >&2; exit 1; }
  best=""
  for i in 1 2 3 4 5; do
    start=$(date +%s.%N)
    pdftoppm -r 96 -f 1 -l 1 "$file" "$scratch/page" >/dev/null 2>&1 || { echo "repaint_ratio: pdftoppm failed on $file" >&2; exit 1; }
    end=$(date +%s.%N)
    ms=$(echo "($end - $start) * 1000" | bc -l)
    if [[ -z "$best" ]] || (( $(echo "$ms < $best" | bc -l) )); then best=$ms; fi
  done
  printf '%-28s %12.3f %12.3f %12.3f %10.1f %10.1f\n' "$(basename "$file")" "$widget" "$view" "$best" \
    "$(echo "$view / $widget" | bc -l)" "$(echo "$best / $widget" | bc -l)"
done
