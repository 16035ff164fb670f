#!/bin/sh
# Peak memory (maximum resident set) and CPU time (user + system) of work on
# large files beside the outside tools, ours and the peer alternating:
#   signing a generated 50 MB form (`vxsignform sign`, the reader's by-field
#   signing command) beside `pdfsig -add-signature` with an NSS database;
#   saving a 50 MB attachment, Flate-compressed and stored plainly
#   (`vxattach extract`, the attachments panel's save) beside
#   `qpdf --show-attachment` and `pdfdetach -save`.
# Every result is checked: our signature must verify whole with pdfsig,
# every extraction must equal the attached file byte for byte. Prints
# ours/peer ratios, best and median.
#
#   bench/large_file_memory_ratio.sh build/release [rounds] [MB]
#                                              (defaults 5 rounds, 50 MB)
set -e
BUILD=$(realpath "${1:?usage: large_file_memory_ratio.sh build/release [rounds] [MB]}")
ROUNDS=${2:-5}
MB=${3:-50}
SIGN="$BUILD/tools/vxsignform/vxsignform"
ATTACH="$BUILD/tools/vxattach/vxattach"
HERE=$(cd "$(dirname "$0")" && pwd)
for tool in "$SIGN" "$ATTACH"; do
  [ -x "$tool" ] || { echo "error: $tool is not built" >&2; exit 1; }
done
for tool in pdfsig pdfdetach qpdf certutil pk12util openssl /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "error: $tool is not installed" >&2; exit 1; }
done
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$HERE/cpu_time.sh"
FIXTURES="$HERE/../tests/reader/modules/Signature/sg_fixtures.py"
. "$HERE/sign_form.sh"
cd "$OUT"

# Runs the command under /usr/bin/time; appends its peak memory (kB) to
# $1.mem and its CPU seconds to $1.cpu. Fails with the command.
measure() {
  name=$1
  shift
  /usr/bin/time -v -o time.txt "$@" >/dev/null 2>err.txt || { cat err.txt >&2; return 1; }
  sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt >>"$name.mem"
  awk -F': ' '/User time|System time/ {s += $2} END {printf "%.3f\n", s}' time.txt >>"$name.cpu"
}

report() {
  printf '%-26s memory %s (ours %s MB, peer %s MB best)  cpu %s\n' "$1" \
    "$(ratios "$2.mem" "$3.mem")" "$(min <"$2.mem" | awk '{printf "%.1f", $1 / 1024}')" \
    "$(min <"$3.mem" | awk '{printf "%.1f", $1 / 1024}')" "$(ratios "$2.cpu" "$3.cpu")"
}

fail() {
  echo "error: $*" >&2
  exit 1
}

# --- signing
make_seal
make_form $((MB * 1048576)) 0 in.pdf
i=0
while [ $i -lt "$ROUNDS" ]; do
  rm -f ours.pdf peer.pdf
  measure sign_ours "$SIGN" sign in.pdf seals bench ours.pdf
  measure sign_peer pdfsig -nssdir sql:nss -add-signature -nick Bench -nss-pwd "" in.pdf peer.pdf
  i=$((i + 1))
done
pdfsig ours.pdf >check.txt 2>&1 || true
grep -q "Signature is Valid" check.txt || fail "our signature does not verify"
grep -q "Total document signed" check.txt || fail "our signature does not cover the document"
report "sign ${MB} MB (pdfsig)" sign_ours sign_peer

# --- attachments
for kind in flate plain; do
  python3 "$HERE/../tests/reader/framework/document/attach_fixture.py" att.pdf \
    $((MB * 1048576)) $kind
  i=0
  while [ $i -lt "$ROUNDS" ]; do
    rm -f ours.bin qpdf.bin pdfdetach.bin
    measure ${kind}_ours "$ATTACH" extract att.pdf data.bin ours.bin
    measure ${kind}_qpdf sh -c 'qpdf --show-attachment=data.bin att.pdf > qpdf.bin'
    measure ${kind}_pdfdetach pdfdetach -save 1 -o pdfdetach.bin att.pdf
    i=$((i + 1))
  done
  for f in ours qpdf pdfdetach; do
    cmp -s $f.bin att.pdf.bin || fail "$kind: $f's extraction differs from the attached file"
  done
  report "attachment $kind (qpdf)" ${kind}_ours ${kind}_qpdf
  report "attachment $kind (pdfdetach)" ${kind}_ours ${kind}_pdfdetach
done
