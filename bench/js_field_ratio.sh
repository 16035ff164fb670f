#!/bin/sh
# Field access from form scripts beside qpdf: vxjs running
# `getField(getNthFieldName(i)).value` for every field of generated forms
# of 1,000 and 5,000 text fields (names five parts deep), beside
# `qpdf --json --json-key=acroform` listing the same forms (whole-process
# CPU seconds, the two alternating; the smallest and the median of the
# repeats and the ratios of each), and the resident memory and live script
# objects after 1e5 getField calls.
#
#   bench/js_field_ratio.sh path/to/vxjs [repeat]   (default 3)
set -e
VXJS=${1:?usage: js_field_ratio.sh path/to/vxjs [repeat]}
REPEAT=${2:-3}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

# A form of N text fields a.b.c.d.fK under a tree of parents, one page.
make_form() {
  python3 - "$1" "$2" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
objs = []
def add(body):
    objs.append(body)
    return len(objs)
add(None)  # 1 catalog, filled last
add(None)  # 2 pages
add(None)  # 3 page
parents = {}
def node(parts):
    key = tuple(parts)
    if key in parents:
        return parents[key]
    num = add({"T": parts[-1], "Kids": [], "Parent": node(parts[:-1]) if len(parts) > 1 else None})
    parents[key] = num
    if len(parts) > 1:
        objs[parents[key[:-1]] - 1]["Kids"].append(num)
    return num
widgets = []
for k in range(n):
    parts = ["g%d" % (k // 1000), "s%d" % (k // 100 % 10), "p%d" % (k // 10 % 10), "q%d" % (k % 10)]
    parent = node(parts)
    w = add({"leaf": k, "Parent": parent})
    objs[parent - 1]["Kids"].append(w)
    widgets.append(w)
def ref(n):
    return "%d 0 R" % n
out = []
def body(i, o):
    if i == 1:
        roots = [v for k, v in parents.items() if len(k) == 1]
        return "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) >> >>" % " ".join(map(ref, roots))
    if i == 2:
        return "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"
    if i == 3:
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [%s] >>" % " ".join(map(ref, widgets))
    if "leaf" in o:
        k = o["leaf"]
        return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /V (v%d) /Parent %s /Rect [0 0 10 10] >>" % (k, k, ref(o["Parent"]))
    s = "<< /T (%s) /Kids [%s]" % (o["T"], " ".join(map(ref, o["Kids"])))
    if o["Parent"]:
        s += " /Parent " + ref(o["Parent"])
    return s + " >>"
data = b"%PDF-1.7\n"
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(data))
    data += ("%d 0 obj\n%s\nendobj\n" % (i, body(i, o))).encode()
xref = len(data)
data += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)).encode()
for off in offsets:
    data += ("%010d 00000 n \n" % off).encode()
data += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)).encode()
open(path, "wb").write(data)
PY
}

cat >"$OUT/all.js" <<'JS'
var s = 0, n = numFields;
for (var i = 0; i < n; i++) s += getField(getNthFieldName(i)).value.length;
app.log(n + ' ' + s);
JS
cat >"$OUT/many.js" <<'JS'
var n = numFields, k = 0;
for (var i = 0; i < 100000; i++) if (getField(getNthFieldName(i % 10)).name) k++;
app.log(k);
JS
for n in 1000 5000; do
  make_form "$n" "$OUT/form$n.pdf"
  check=$("$VXJS" "$OUT/form$n.pdf" "$OUT/all.js" | sed -n 's/^event=javascriptLog://p')
  [ "$(echo "$check" | cut -d' ' -f1)" = "$n" ] || { echo "error: vxjs saw '$check'" >&2; exit 1; }
  qfields=$(qpdf --json --json-key=acroform "$OUT/form$n.pdf" | jq '.acroform.fields | length')
  [ "$qfields" = "$n" ] || { echo "error: qpdf saw $qfields fields" >&2; exit 1; }
  : >"$OUT/ours"
  : >"$OUT/theirs"
  for r in $(seq "$REPEAT"); do
    cpu "$VXJS" "$OUT/form$n.pdf" "$OUT/all.js" >>"$OUT/ours"
    cpu sh -c "qpdf --json --json-key=acroform '$OUT/form$n.pdf' >/dev/null" >>"$OUT/theirs"
  done
  echo "[ figure ] $n fields: vxjs $(min <"$OUT/ours") s (median $(median <"$OUT/ours")), qpdf" \
    "--json --json-key=acroform $(min <"$OUT/theirs") s (median $(median <"$OUT/theirs"));" \
    "ratio $(ratios "$OUT/ours" "$OUT/theirs")"
done
"$VXJS" -m "$OUT/form1000.pdf" "$OUT/many.js" >"$OUT/many.txt"
base=$(printf 'app.log(0);\n' >"$OUT/none.js"; "$VXJS" -m "$OUT/form1000.pdf" "$OUT/none.js" | sed -n 's/^rss_kib=//p')
echo "[ figure ] 1e5 getField calls: rss $(sed -n 's/^rss_kib=//p' "$OUT/many.txt") KiB (without them $base KiB), live script objects $(sed -n 's/^live_objects=//p' "$OUT/many.txt")"
