#!/usr/bin/env bash
# The designer's field list and neutral names (every widget renamed) on a
# generated template of PAGES pages, five widgets each (default 1,000 pages,
# 5,000 widgets), beside qpdf reading the same form
# (qpdf --json --json-key=acroform): wall time and peak RSS of each, best
# and median of REPEAT runs (default 3), and the ratios. The renamed form
# must list as many widgets under neutral names only.
# Usage: designer_fields.sh BUILD_DIR [PAGES] [REPEAT]
set -euo pipefail
build=${1:-build/release}
pages=${2:-1000}
repeat=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/gen_designer_form.py" "$work/form.pdf" "$pages"
qpdf --check "$work/form.pdf" > /dev/null
run() {  # label, command...: best and median wall seconds, best peak RSS (KiB)
  local label=$1 times=() best_m=
  shift
  for ((i = 0; i < repeat; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/err" || {
      cat "$work/err" >&2
      exit 1
    }
    read -r t m < "$work/time"
    times+=("$t")
    if [[ -z $best_m ]] || (( m < best_m )); then best_m=$m; fi
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v l="$label" -v m="$best_m" \
    '{t[NR] = $1} END {printf "%s %s %s %s\n", l, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), m}'
}
q=$(run qpdf qpdf --json --json-key=acroform "$work/form.pdf")
l=$(run list "$build/tools/vxfieldlist/vxfieldlist" list "$work/form.pdf")
c=$(run confuse "$build/tools/vxfieldlist/vxfieldlist" confuse "$work/form.pdf" "$work/out.pdf")
qpdf --check "$work/out.pdf" > /dev/null
qpdf --json --json-key=acroform "$work/form.pdf" > "$work/in.json"
qpdf --json --json-key=acroform "$work/out.pdf" > "$work/out.json"
python3 - "$work/in.json" "$work/out.json" << 'EOF'
import json, re, sys
before = json.load(open(sys.argv[1]))["acroform"]["fields"]
after = json.load(open(sys.argv[2]))["acroform"]["fields"]
if len(before) != len(after):
    sys.exit("renamed form lists %d widgets, the template %d" % (len(after), len(before)))
odd = [f["fullname"] for f in after
       if not re.fullmatch(r"(Text|CheckBox|ComboBox|ListBox|Group|Button|File|Signature)\d+",
                           f["fullname"])]
if odd:
    sys.exit("names left that are not neutral: %s" % odd[:5])
EOF
printf '%-8s %8s %8s %10s\n' what best median peak_KiB
for line in "$q" "$l" "$c"; do printf '%-8s %8s %8s %10s\n' $line; done
read -r _ qt qmed qm <<< "$q"
for line in "$l" "$c"; do
  read -r name t med m <<< "$line"
  awk -v n="$name" -v t="$t" -v med="$med" -v m="$m" -v qt="$qt" -v qmed="$qmed" -v qm="$qm" \
    'BEGIN{printf "%s/qpdf: time best %.2f, median %.2f; peak RSS %.2f\n", n,
           (qt > 0 ? t / qt : 0), (qmed > 0 ? med / qmed : 0), m / qm}'
done
