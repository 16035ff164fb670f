#!/usr/bin/env bash
# The designer's field list and neutral names on a generated 1,000-page,
# 5,000-widget template, beside qpdf reading the same form
# (qpdf --json --json-key=acroform): wall time and peak RSS of each, best
# of three, and the ratios. Usage: designer_fields.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/gen_designer_form.py" "$work/form.pdf" 1000
qpdf --check "$work/form.pdf" > /dev/null
run() {  # label, command...: best wall seconds and peak RSS (KiB) of three runs
  local label=$1 best_t= best_m=
  shift
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/err" || {
      cat "$work/err" >&2
      exit 1
    }
    read -r t m < "$work/time"
    if [[ -z $best_t ]] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; fi
    if [[ -z $best_m ]] || (( m < best_m )); then best_m=$m; fi
  done
  echo "$label $best_t $best_m"
}
q=$(run qpdf qpdf --json --json-key=acroform "$work/form.pdf")
l=$(run list "$build/tools/vxfieldlist/vxfieldlist" list "$work/form.pdf")
c=$(run confuse "$build/tools/vxfieldlist/vxfieldlist" confuse "$work/form.pdf" "$work/out.pdf")
qpdf --check "$work/out.pdf" > /dev/null
printf '%-8s %8s %10s\n' what seconds peak_KiB
for line in "$q" "$l" "$c"; do printf '%-8s %8s %10s\n' $line; done
read -r _ qt qm <<< "$q"
for line in "$l" "$c"; do
  read -r name t m <<< "$line"
  awk -v n="$name" -v t="$t" -v m="$m" -v qt="$qt" -v qm="$qm" \
    'BEGIN{printf "%s/qpdf: time %.2f, peak RSS %.2f\n", n, (qt > 0 ? t / qt : 0), m / qm}'
done
