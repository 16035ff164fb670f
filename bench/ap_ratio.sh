#!/bin/sh
# Regenerating every widget appearance of generated forms of 100, 1,000 and
# 5,000 widgets (text fields, combo boxes and list boxes, NeedAppearances
# set), then saving: `vxsave -a` beside `qpdf --generate-appearances`,
# interleaved so that load from other processes hits both alike. Prints the
# smallest CPU time (user + system, perf task clock) of each and our ratio.
# Several widgets share one appearance stream, so the sharing test runs on
# every pass; its cost must stay linear in the widgets.
#
#   bench/ap_ratio.sh path/to/vxsave [repeat]   (default 5)
set -e
VXSAVE=${1:?usage: ap_ratio.sh path/to/vxsave [repeat]}
REPEAT=${2:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"

# A form of N widgets, 40 to a page: each field one widget, every fourth a
# combo box, every fourth a list box, pairs sharing an appearance stream.
generate() {
  python3 - "$1" "$2" <<'EOF'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
per_page = 40
pages = (n + per_page - 1) // per_page
bodies = [None, None, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
          "<< /Length 3 /BBox [0 0 10 10] >>\nstream\n0 g\nendstream"]
page_nums, fields = [], []
first_widget = len(bodies) + pages + 1
for p in range(pages):
    page_nums.append(len(bodies) + 1)
    bodies.append(None)
for i in range(n):
    p, k = divmod(i, per_page)
    x, y = 40 + (k % 4) * 135, 740 - (k // 4) * 70
    rect = "/Rect [%d %d %d %d]" % (x, y, x + 120, y + (50 if k % 4 == 3 else 20))
    kind = k % 4
    if kind == 1:
        entries = "/FT /Ch /Ff 131072 /Opt [(One) (Two) (Three)] /V (Two)"
    elif kind == 3:
        entries = "/FT /Ch /Opt [(Alpha) (Bravo) (Charlie) (Delta)] /I [1]"
    else:
        entries = "/FT /Tx /V (Value %d)" % i
    shared = " /AP << /N 4 0 R >>" if i % 8 == 0 else ""
    bodies.append("<< /Type /Annot /Subtype /Widget /F 4 /T (f%d) %s %s /P %d 0 R "
                  "/MK << /BC [0] /BG [1] >> /BS << /W 1 /S /S >>%s >>"
                  % (i, entries, rect, page_nums[p], shared))
    fields.append(len(bodies))
for p in range(pages):
    annots = " ".join("%d 0 R" % f for f in fields[p * per_page:(p + 1) * per_page])
    bodies[page_nums[p] - 1] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
                                % annots)
bodies[0] = ("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /NeedAppearances true "
             "/DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>"
             % " ".join("%d 0 R" % f for f in fields))
bodies[1] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, " ".join("%d 0 R" % p for p in page_nums))
out = bytearray(b"%PDF-1.7\n")
offsets = []
for i, b in enumerate(bodies):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, b.encode())
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, xref)
open(path, "wb").write(out)
EOF
}

echo "widgets  vxsave   qpdf  ratio"
for n in 100 1000 5000; do
  generate "$n" "$OUT/form-$n.pdf"
  v=99999 q=99999
  i=0
  while [ $i -lt "$REPEAT" ]; do
    t=$(cpu_run "$VXSAVE" -a "$OUT/form-$n.pdf" "$OUT/v.pdf") ||
      { echo "error: vxsave -a failed on the $n-widget form" >&2; exit 1; }
    v=$(lesser "$t" "$v")
    # qpdf says 3 when it wrote the file with warnings.
    t=$(cpu_run qpdf --generate-appearances "$OUT/form-$n.pdf" "$OUT/q.pdf") || [ $? -eq 3 ] ||
      { echo "error: qpdf failed on the $n-widget form" >&2; exit 1; }
    q=$(lesser "$t" "$q")
    i=$((i + 1))
  done
  echo "$n $v $q" | awk '{printf "%7d %7.3f %6.3f %5.2fx\n", $1, $2, $3, $2 / $3}'
done
