#!/usr/bin/python3
"""Fixtures of the main road: the visit form, a test CA with a softhsm2
token holding the investigator's key, certificate and seal picture, the
NSS database that trusts the CA (for pdfsig), and the reader's config.xml
naming the token's PKCS#11 module."""
import os
import struct
import subprocess
import zlib

SOFTHSM = "/usr/lib/softhsm/libsofthsm2.so"
TOKEN = "RoadKey"
SIGNER = "Road Investigator"
PIN = "246810"
SO_PIN = "97531"
# The seal the page hands over (AddSeal): a certificate and its PKCS#12
# key file from the site.
CLERK = "Road Clerk"
CLERK_PASS = "clerk-1357"

# name: (rect, label). Letter page, y upward.
FIELDS = [
    ("SUBJ", (200, 690, 400, 712), "Subject"),
    ("VISIT", (200, 650, 400, 672), "Visit date"),
    ("SEX", (200, 610, 400, 632), "Sex"),
    ("WEIGHT", (200, 570, 300, 592), "Weight (kg)"),
    ("HEIGHT", (200, 530, 300, 552), "Height (cm)"),
    ("BMI", (200, 490, 300, 512), "BMI"),
    ("SITE", (200, 450, 400, 472), "Site"),
    ("AE", (200, 410, 400, 432), "Adverse events"),
    ("REMARK", (200, 384, 400, 406), "Remark"),
    ("SIG", (200, 300, 420, 380), "Investigator"),
]
SEX_OPTIONS = ["Male", "Female"]
# Where the user drags the certification's box: beside the signature
# field, [left, bottom, right, top].
CERTIFY_RECT = [440, 300, 580, 380]
# The site's script object comes with the form as a document script, so
# that every script context of the form has it (also the one of the signed
# file when it is opened again); the reader and the page hand it the data.
RIZIVA_SCRIPT = ('globalThis.RIZIVA = { global: {}, subjects: [], sas: {}, result: {}, '
                 '__reset: function () { this.result = { ret_val: null }; }, '
                 '__setGlobalData: function (d) { this.global = d || {}; }, '
                 '__setSubjectList: function (l) { this.subjects = l || []; }, '
                 '__setSASData: function (d) { this.sas = d || {}; }, '
                 '__getSASValueForPDF: function () { return { status: "NONE" }; } };')
BMI_SCRIPT = ('var w = Number(this.getField("WEIGHT").value); '
              'var h = Number(this.getField("HEIGHT").value); '
              'var f = (typeof RIZIVA == "object" && RIZIVA.global) ? '
              'Number(RIZIVA.global.BMI_FACTOR) : NaN; '
              'event.value = (w > 0 && h > 0 && f > 0) ? (f * w / (h * h)).toFixed(1) : "";')
def pdf_string(s):
    return "(" + s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_form(path):
    objs = []

    def add(body):
        objs.append(body)
        return len(objs)

    catalog = add(None)
    pages = add(None)
    page = add(None)
    font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    text = ["BT /F1 16 Tf 72 740 Td (Visit form) Tj ET"]
    for name, rect, label in FIELDS:
        text.append("BT /F1 11 Tf 72 %d Td %s Tj ET" % (rect[1] + 6, pdf_string(label)))
        text.append("0.6 G %d %d %d %d re S" % (rect[0], rect[1], rect[2] - rect[0],
                                                 rect[3] - rect[1]))
    content = "\n".join(text)
    contents = add("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    widget = "/Type /Annot /Subtype /Widget /P %d 0 R /F 4 /DA (/Helv 11 Tf 0 g) " % page
    field_refs = {}
    for name, rect, _ in FIELDS:
        r = "/Rect [%d %d %d %d] /T (%s) " % (rect + (name,))
        if name == "SIG":
            body = "/FT /Sig"
        elif name == "SEX":
            body = "/FT /Ch /Ff 131072 /Opt [%s] /V ()" % " ".join(pdf_string(o)
                                                                  for o in SEX_OPTIONS)
        elif name == "VISIT":
            body = ("/FT /Tx /AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);)"
                    " >> /K << /S /JavaScript /JS (AFDate_KeystrokeEx\\(\"yyyy-mm-dd\"\\);) >> >>")
        elif name == "BMI":
            body = "/FT /Tx /Ff 1 /AA << /C << /S /JavaScript /JS %s >> >>" % pdf_string(BMI_SCRIPT)
        elif name == "SITE":
            body = "/FT /Tx /Ff 1"
        else:
            body = "/FT /Tx"
        field_refs[name] = add("<< " + widget + r + body + " >>")
    refs = " ".join("%d 0 R" % field_refs[n] for n, _, _ in FIELDS)
    helv = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    riziva = add("<< /S /JavaScript /JS %s >>" % pdf_string(RIZIVA_SCRIPT))
    objs[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] /CO [%d 0 R] "
                         "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> >> "
                         "/Names << /JavaScript << /Names [(RIZIVA) %d 0 R] >> >> >>"
                         % (pages, refs, field_refs["BMI"], helv, riziva))
    objs[pages - 1] = "<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page
    objs[page - 1] = ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      "/Resources << /Font << /F1 %d 0 R >> >> /Annots [%s] >>"
                      % (pages, contents, font, refs))
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body.encode("latin-1") + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1,
                                                                             xref)
    with open(path, "wb") as f:
        f.write(out)


def seal_png(path, width=160, height=80):
    """A red ring on transparent ground: the investigator's seal picture."""
    rows = []
    cx, cy = width / 2, height / 2
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            d = ((x - cx) / (width / 2 - 2)) ** 2 + ((y - cy) / (height / 2 - 2)) ** 2
            on = 0.7 <= d <= 1.0
            row += bytes([200, 20, 20, 255]) if on else bytes([255, 255, 255, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def run(args, env=None, cwd=None):
    done = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise SystemExit("FAIL: %s: %s" % (" ".join(args), done.stdout.decode(errors="replace")))
    return done.stdout.decode(errors="replace")


def make_pki(work):
    """The test CA, the investigator's key and certificate, the token
    holding them with the seal picture, the NSS database, and trust.pem
    (the CA and its revocation list) for the reader's verifier. Returns the
    environment the client and pkcs11-tool need."""
    os.makedirs(work, exist_ok=True)
    tokens = os.path.join(work, "tokens")
    os.makedirs(tokens, exist_ok=True)
    conf = os.path.join(work, "softhsm2.conf")
    with open(conf, "w") as f:
        f.write("directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n"
                % tokens)
    env = dict(os.environ, SOFTHSM2_CONF=conf)
    script = r"""
set -e
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=Road Test CA/O=Trial Lab" -addext basicConstraints=critical,CA:true \
  -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out signer.key 2>/dev/null
openssl req -new -key signer.key -subj "/CN=Road Investigator/O=Trial Lab" -out signer.csr
printf 'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature,nonRepudiation\n' > ext.cnf
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -set_serial 4242 -days 20 \
  -extfile ext.cnf -outform DER -out signer.der 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -keyout clerk.key -subj "/CN=Road Clerk/O=Trial Lab" \
  -out clerk.csr 2>/dev/null
openssl x509 -req -in clerk.csr -CA ca.pem -CAkey ca.key -set_serial 4343 -days 20 \
  -extfile ext.cnf -out clerk.pem 2>/dev/null
openssl pkcs12 -export -in clerk.pem -inkey clerk.key -passout pass:"$CLERK_PASS" -out clerk.p12
# The CA's (empty) revocation list: with it in the trust bundle, the
# reader's verifier judges revocation without asking a responder.
mkdir -p crl && : > crl/index.txt && echo 01 > crl/crlnumber
printf '[ca]\ndefault_ca=road\n[road]\ndatabase=crl/index.txt\ncrlnumber=crl/crlnumber\ndefault_md=sha256\ndefault_crl_days=30\n' > crl.cnf
openssl ca -config crl.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl 2>/dev/null
cat ca.pem ca.crl > trust.pem
rm -rf nss && mkdir nss && certutil -N -d sql:nss --empty-password
certutil -A -d sql:nss -n roadca -t CT,C,C -i ca.pem
"""
    run(["bash", "-c", script], env=dict(env, CLERK_PASS=CLERK_PASS), cwd=work)
    seal_png(os.path.join(work, "seal.png"))
    run(["softhsm2-util", "--init-token", "--free", "--label", TOKEN, "--pin", PIN,
         "--so-pin", SO_PIN], env=env)
    for kind, path, extra in (("privkey", "signer.key", ["--id", "01"]),
                              ("cert", "signer.der", ["--id", "01"]),
                              ("data", "seal.png", [])):
        run(["pkcs11-tool", "--module", SOFTHSM, "--token-label", TOKEN, "--login", "--pin", PIN,
             "--write-object", os.path.join(work, path), "--type", kind, "--label", SIGNER]
            + extra, env=env)
    return env


def write_config(data_dir):
    os.makedirs(data_dir, exist_ok=True)
    with open(os.path.join(data_dir, "config.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<app><signature><pkcs11>'
                '<provider location="%s"/></pkcs11></signature></app>\n' % SOFTHSM)
