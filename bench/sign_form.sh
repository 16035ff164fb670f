# make_seal: a self-signed seal "Bench" (password "bench") in seals/, and an
# NSS database in nss/ holding it for pdfsig.
make_seal() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 3 \
    -subj "/CN=Bench Signer" 2>/dev/null
  mkdir seals nss
  openssl pkcs12 -export -inkey key.pem -in cert.pem -out seals/Bench.pfx -passout pass:bench \
    -name Bench
  cp cert.pem seals/Bench.cer
  certutil -N -d sql:nss --empty-password
  pk12util -i seals/Bench.pfx -d sql:nss -W bench -K "" >/dev/null 2>&1
}

# make_form SIZE REVS OUT: the signing benchmarks' form (an unsigned field
# "sig"), padded to SIZE bytes with REVS incremental revisions of field "a".
# Sourced; FIXTURES names the tests' signature fixture writer.
make_form() {
  python3 "$FIXTURES" form base.pdf
  python3 - base.pdf "$1" "$2" "$3" <<'PY'
import re, sys
src, size, revs, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
d = bytearray(open(src, 'rb').read())
def startxref(b):
    return int(re.findall(rb'startxref\s+(\d+)', bytes(b))[-1])
n = int(re.search(rb'/Size (\d+)', bytes(d)).group(1))
a_num = int(re.search(rb'(\d+) 0 obj\s*<< /Type /Annot /Subtype /Widget /FT /Tx /T \(a\)', bytes(d)).group(1))
a_body = re.search(rb'%d 0 obj\s*(<<.*?>>)\s*endobj' % a_num, bytes(d), re.S).group(1)
def append(objs, size_):
    global d
    prev = startxref(d)
    offs = []
    for num, body in objs:
        offs.append((num, len(d)))
        d += b'%d 0 obj\n' % num + body + b'\nendobj\n'
    x = len(d)
    d += b'xref\n'
    for num, off in offs:
        d += b'%d 1\n%010d 00000 n \n' % (num, off)
    d += b'trailer\n<< /Size %d /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n' % (size_, prev, x)
pad = max(0, size - len(d) - 400 * (revs + 1))
if pad:
    data = bytes((i * 7919) & 0xFF for i in range(pad))
    append([(n, b'<< /Length %d >>\nstream\n' % len(data) + data + b'\nendstream')], n + 1)
    n += 1
for r in range(revs):
    body = a_body.replace(b'/Ff 0', b'/Ff 0 /V (rev%d)' % r)
    append([(a_num, body)], n)
open(out, 'wb').write(d)
PY
}

