#!/bin/sh
# Reading every word of a page from a form script beside node: vxjs runs
# `getPageNthWord(0, i)` for each of the 1,000 words of a generated page,
# node runs the same loop over the words pdftotext -raw gives for that
# page. Two pages: a text object per line of ten words, and a text object
# per word (as many producers place text); both under a grid of 2,000 boxes
# (a form's ruled cells), drawn first. Whole-process CPU seconds (perf
# stat task-clock), REPEAT rounds (default 5) with the two alternating;
# prints the smallest time and the median of each and the ratios vxjs /
# node. Both must see the same number of words with the same letters.
#
#   bench/js_words_ratio.sh path/to/vxjs [repeat]
set -e
VXJS=${1:?usage: js_words_ratio.sh path/to/vxjs [repeat]}
REPEAT=${2:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
for tool in node pdftotext "$VXJS"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "error: $tool not found" >&2; exit 1; }
done

# make_page lines|words out.pdf: 100 lines of ten words in 6 pt Helvetica
# over the boxes.
make_page() {
  python3 - "$1" "$2" <<'PY'
import sys
layout, path = sys.argv[1], sys.argv[2]
words = ("visit subject dose adverse event baseline screening randomised placebo "
         "follow laboratory value within normal range reported investigator site "
         "monitor query resolved signed").split()
lines = ["0.5 w 0.8 G"]
lines += ["%d %d 14 30 re S" % (20 + 15 * (k % 40), 20 + 31 * (k // 40)) for k in range(2000)]
for line in range(100):
    row = [words[(line * 10 + k) * 7 % len(words)] for k in range(10)]
    if layout == "lines":
        lines.append("BT /F1 6 Tf 20 %d Td (%s) Tj ET" % (1580 - 15 * line, " ".join(row)))
    else:
        shows = " 55 0 Td ".join("(%s ) Tj" % w for w in row)
        lines.append("BT /F1 6 Tf 20 %d Td %s ET" % (1580 - 15 * line, shows))
content = "\n".join(lines).encode()
objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 1600] "
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
data = b"%PDF-1.7\n"
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n%s\nendobj\n" % (i, body)
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
data += b"".join(b"%010d 00000 n \n" % o for o in offsets)
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(path, "wb").write(data)
PY
}

cat >"$OUT/words.js" <<'JS'
var n = getPageNumWords(0), s = 0;
for (var i = 0; i < n; i++) s += getPageNthWord(0, i).length;
app.log(n + ' ' + s);
JS
cat >"$OUT/words_node.js" <<'JS'
const words = require('fs').readFileSync(process.argv[2], 'utf8').split(/\s+/).filter(Boolean);
function getPageNumWords(page) { return words.length; }
function getPageNthWord(page, i) { return words[i]; }
var n = getPageNumWords(0), s = 0;
for (var i = 0; i < n; i++) s += getPageNthWord(0, i).length;
console.log(n + ' ' + s);
JS

for layout in lines words; do
  make_page "$layout" "$OUT/$layout.pdf"
  pdftotext -raw -enc UTF-8 "$OUT/$layout.pdf" "$OUT/$layout.txt"
  ours=$("$VXJS" "$OUT/$layout.pdf" "$OUT/words.js" | sed -n 's/^event=javascriptLog://p')
  theirs=$(node "$OUT/words_node.js" "$OUT/$layout.txt")
  [ "$(echo "$ours" | cut -d' ' -f1)" = 1000 ] || { echo "error: vxjs saw '$ours'" >&2; exit 1; }
  [ "$ours" = "$theirs" ] || { echo "error: vxjs saw '$ours', node '$theirs'" >&2; exit 1; }
  : >"$OUT/ours"
  : >"$OUT/theirs"
  for r in $(seq "$REPEAT"); do
    cpu "$VXJS" "$OUT/$layout.pdf" "$OUT/words.js" >>"$OUT/ours"
    cpu node "$OUT/words_node.js" "$OUT/$layout.txt" >>"$OUT/theirs"
  done
  echo "[ figure ] 1,000 words, a text object per ${layout%s}:" \
    "vxjs $(min <"$OUT/ours") s (median $(median <"$OUT/ours")), node $(min <"$OUT/theirs") s" \
    "(median $(median <"$OUT/theirs")); ratio $(ratios "$OUT/ours" "$OUT/theirs")"
done
