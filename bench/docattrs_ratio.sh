#!/usr/bin/env bash
# Document Attributes on a generated 1,000-page, 5,000-field form, beside
# qpdf reading the same form (qpdf --json --json-key=acroform): wall time
# and peak RSS of each, best of three, and the ratios; then the dialog's
# own share (reading the rows, which walks every field's flags).
# Usage: docattrs_ratio.sh BUILD_DIR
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
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2> "$work/err" || {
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
a=$(run attrs "$build/tools/vxdocattrs/vxdocattrs" "$work/form.pdf")
grep -q '^numberOfPageLabel: 1000$' "$work/out"
printf '%-8s %8s %10s\n' what seconds peak_KiB
for line in "$q" "$a"; do printf '%-8s %8s %10s\n' $line; done
read -r _ qt qm <<< "$q"
read -r _ at am <<< "$a"
awk -v t="$at" -v m="$am" -v qt="$qt" -v qm="$qm" \
  'BEGIN{printf "attrs/qpdf: time %.2f, peak RSS %.2f\n", (qt > 0 ? t / qt : 0), m / qm}'
grep '^dialog ms' "$work/out"
