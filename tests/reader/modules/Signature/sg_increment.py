#!/usr/bin/env python3
"""Appends one incremental update to a PDF file with a classic
cross-reference table, for the verification tests.

sg_increment.py IN OUT OP...

Operations, applied in order within the one update:
  set N BODY          object N written anew with BODY
  setkey N KEY VALUE  object N (as qpdf reads it) with KEY set to VALUE
  delkey N KEY        object N without KEY
  stream N DATA       stream object N written anew with DATA
  new BODY            a new object (its number is @1, @2... in any value)
  copy N              a new object with the body of dictionary N (numbered
                      as by new)
  raw TEXT            bytes appended with no cross-reference entry
  xref N MARKER       only a cross-reference entry: object N at the offset of
                      the text "N 0 obj" that follows MARKER in the file
  info VALUE          the new trailer's Info entry (a reference, as "@1 0 R")
  root VALUE          the new trailer's Root entry (a reference, as "@1 0 R")
  sign N [opts]       signs field N: a new value dictionary, the field's V,
                      the CMS signature by openssl over the byte ranges.
                      opts: key=KEY cert=PEM (openssl cms signer), p=1|2|3
                      (DocMDP), include=a+b (FieldMDP), subfilter=NAME,
                      md=sha1|sha256, chain=PEM (extra certificates),
                      tamper=1 (flips a signed byte afterwards),
                      tsa=KEY,CERT[,bad][,at=YYYYMMDDHHMMSS][,crl=PEM] (a
                      time-stamp token by openssl ts over the signature
                      value, as an unsigned attribute; "bad" breaks the
                      token's own signature; "at" gives the token that
                      time, signed anew by the authority's key; "crl" puts
                      that CRL in the token's own crls field),
                      m=YYYYMMDDHHMMSS (the
                      signing time the value claims, UTC; default now),
                      tabrix=A (the reader's file action A on the value),
                      tabrixkeys=TEXT (more entries in that /Tabrix, as
                      "/Face 12 0 R"), vkeys=TEXT (more entries in the
                      value dictionary itself),
                      short=K (the byte range stops K bytes before the end),
                      cms=COMMAND (the DER is written by COMMAND SIGNED OUT,
                      split as a shell would, instead of by openssl; key and
                      cert are then not needed),
                      type=NAME (the value's Type, Sig by default),
                      filter=NAME (its Filter; "none" leaves it out),
                      wrap=N (the Contents hex string broken into lines of
                      N digits), tsakeep=PREFIX (the token and the value it
                      stamps kept as PREFIX.tok and PREFIX.value).
                      N may be a new object's @k.
  form KIND           the update's cross-reference form: table (the
                      default), stream (a cross-reference stream) or hybrid
                      (a table with /XRefStm)
  hide N              in a hybrid update, object N's entry only in the stream
                      (with "hide N free": the table lists it free, the
                      usual hybrid form)
  free N              a free entry for object N (nothing written)
  dup N first|last    object N's entry twice in the section: the entry the
                      update writes and the one the input file has, the
                      update's first or last (in a hybrid update: one in
                      the table, the update's with "first", the other in
                      the stream)
  objstm N...         objects N... (written by this update) go into one new
                      object stream instead of the file body
  pack N BODY...      a new object stream holding the pairs N BODY given (an
                      object number may repeat); each N's entry points at
                      its first place in it
  point N S K         object N's entry: member K of object stream S (written
                      by an earlier update); nothing is written
  dss PEM... [crl=FILE] [ocsp=FILE]
                      a /DSS in the catalog with the certificates (PEM files)
                      as /Certs, a CRL and an OCSP stream (placeholder
                      bytes, or those of FILE), and a /VRI entry for every
                      signature of the input
"""
import hashlib
import re
import shlex
import subprocess
import sys
import tempfile
import os
import time
import zlib


def tokens(text):
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif text.startswith("<<", i) or text.startswith(">>", i):
            yield text[i:i + 2]
            i += 2
        elif c in "[]{}":
            yield c
            i += 1
        elif c == "(":
            depth, j = 0, i
            while j < n:
                if text[j] == "\\":
                    j += 2
                    continue
                if text[j] == "(":
                    depth += 1
                elif text[j] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            yield text[i:j + 1]
            i = j + 1
        elif c == "<":
            j = text.index(">", i)
            yield text[i:j + 1]
            i = j + 1
        else:
            j = i + 1
            while j < n and not text[j].isspace() and text[j] not in "/[]<>(){}":
                j += 1
            yield text[i:j]
            i = j


def parse_dict(body):
    """Top-level entries of a dictionary body: list of (key, raw value)."""
    toks = list(tokens(body))
    assert toks[0] == "<<" and toks[-1] == ">>", body
    toks = toks[1:-1]
    entries, i = [], 0
    while i < len(toks):
        key = toks[i]
        i += 1
        depth, start = 0, i
        while True:
            t = toks[i]
            if t in ("<<", "["):
                depth += 1
            elif t in (">>", "]"):
                depth -= 1
            i += 1
            if depth == 0:
                # a reference: N G R
                if i + 1 < len(toks) and toks[i + 1] == "R" and re.match(r"^\d+$", t or "") and \
                        re.match(r"^\d+$", toks[i]):
                    i += 2
                break
        entries.append((key, " ".join(toks[start:i])))
    return entries


def dict_text(entries):
    return "<< " + " ".join("%s %s" % kv for kv in entries) + " >>"


def last_trailer(data, startxref):
    """The newest trailer dictionary: after the table at startxref, or the
    dictionary of the cross-reference stream there."""
    if data[startxref:startxref + 4] == b"xref":
        at = data.index(b"trailer", startxref) + len(b"trailer")
    else:
        at = data.index(b"obj", startxref) + 3
    text = data[at:].decode("latin-1")
    toks, depth, end = tokens(text), 0, 0
    pos = 0
    for t in toks:
        pos = text.index(t, pos) + len(t)
        if t == "<<":
            depth += 1
        elif t == ">>":
            depth -= 1
            if depth == 0:
                end = pos
                break
    body = text[text.index("<<"):end]
    # Only the entries an update carries over are needed.
    keep = [(k, v) for k, v in parse_dict(body) if k in ("/Size", "/Root", "/Info", "/ID")]
    return dict_text(keep)


def source_entries(path):
    """Cross-reference entries of a file as qpdf reads them."""
    out = subprocess.run(["qpdf", "--show-xref", path], capture_output=True, text=True).stdout
    entries = {}
    for line in out.splitlines():
        m = re.match(r"^(\d+)/\d+: uncompressed; offset = (\d+)", line)
        if m:
            entries[int(m.group(1))] = ("n", int(m.group(2)))
        m = re.match(r"^(\d+)/\d+: compressed; stream = (\d+), offset = (\d+)", line)
        if m:
            entries[int(m.group(1))] = ("c", int(m.group(2)), int(m.group(3)))
    return entries


def signature_values(data):
    """The DER bytes of every signature value in the file (the /Contents hex
    strings next to a /ByteRange), without their zero padding."""
    values = []
    for m in re.finditer(rb"/ByteRange\s*\[[^\]]*\]\s*/Contents\s*<([0-9A-Fa-f]+)>", data):
        der = bytes.fromhex(m.group(1).decode())
        if len(der) < 2 or der[0] != 0x30:
            continue
        tag, h, n = tlv(der, 0)
        values.append(der[:h + n])
    return values


def add_dss(src, data, tr, pems, objs, bodies, current, size, data_files=None):
    """A /DSS dictionary in the catalog: the certificates, a CRL and an OCSP
    stream, and a /VRI entry per signature. Returns the next free number."""
    def stream_obj(payload):
        nonlocal size
        n = size
        size += 1
        objs[n] = b"<< /Length %d >>\nstream\n" % len(payload) + payload + b"\nendstream"
        return n
    certs = []
    for pem in pems:
        der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], check=True,
                             capture_output=True).stdout
        certs.append(stream_obj(der))
    data_files = data_files or {}
    crl = stream_obj(data_files.get("crl", b"0" * 64))
    ocsp = stream_obj(data_files.get("ocsp", b"1" * 64))
    refs = lambda nums: "[" + " ".join("%d 0 R" % n for n in nums) + "]"
    vri = size
    size += 1
    entries = []
    for value in signature_values(bytes(data)):
        key = hashlib.sha1(value).hexdigest().upper()
        entries.append("/%s << /Cert %s /CRL [%d 0 R] /OCSP [%d 0 R] >>" % (
            key, refs(certs), crl, ocsp))
    objs[vri] = ("<< " + " ".join(entries) + " >>").encode()
    dss = size
    size += 1
    objs[dss] = ("<< /Type /DSS /Certs %s /CRLs [%d 0 R] /OCSPs [%d 0 R] /VRI %d 0 R >>" % (
        refs(certs), crl, ocsp, vri)).encode()
    cat = int(tr["/Root"].split()[0])
    ce = [(k, x) for k, x in parse_dict(current(cat)) if k != "/DSS"]
    ce.append(("/DSS", "%d 0 R" % dss))
    bodies[cat] = dict_text(ce)
    objs[cat] = None
    return size


def show(path, num):
    # qpdf exits 3 when it only warns (an object stream naming a number
    # twice, say): the object is still shown.
    run = subprocess.run(["qpdf", path, "--show-object=%d" % num], capture_output=True,
                         text=True, encoding="latin-1")
    if run.returncode not in (0, 3):
        raise SystemExit("qpdf cannot show object %d of %s: %s" % (num, path, run.stderr))
    return run.stdout.strip()


def tlv(data, at):
    """(tag, header length, content length) of the DER element at `at`."""
    tag, n = data[at], data[at + 1]
    if n < 0x80:
        return tag, 2, n
    k = n & 0x7F
    return tag, 2 + k, int.from_bytes(data[at + 2:at + 2 + k], "big")


def children(data, at):
    tag, h, n = tlv(data, at)
    pos, end, out = at + h, at + h + n, []
    while pos < end:
        out.append(pos)
        t, hh, nn = tlv(data, pos)
        pos += hh + nn
    return out


def encode(tag, content):
    n = len(content)
    if n < 0x80:
        return bytes([tag, n]) + content
    size = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(size)]) + size + content


def retime_token(token, when, key, tmp):
    """The token with genTime `when`, its message digest and signature made
    anew with the authority's key (every replacement keeps its length)."""
    import hashlib
    token = bytearray(token)
    signed_data = children(token, children(token, 0)[1])[0]
    parts = children(token, signed_data)
    econtent = children(token, children(token, parts[2])[1])[0]
    t, h, n = tlv(token, econtent)
    info_at, info_end = econtent + h, econtent + h + n
    old_digest = hashlib.sha256(bytes(token[info_at:info_end])).digest()
    gen = [p for p in children(token, info_at) if token[p] == 0x18][0]
    t, h, n = tlv(token, gen)
    stamp = (when + "Z").encode()
    assert n == len(stamp), "genTime of another length"
    token[gen + h:gen + h + n] = stamp
    new_digest = hashlib.sha256(bytes(token[info_at:info_end])).digest()
    signer = children(token, parts[-1])[0]
    fields = children(token, signer)
    attrs = [p for p in fields if token[p] == 0xA0][0]
    t, h, n = tlv(token, attrs)
    at = token.index(old_digest, attrs, attrs + h + n)
    token[at:at + len(old_digest)] = new_digest
    to_sign = bytes([0x31]) + bytes(token[attrs + 1:attrs + h + n])
    with open(os.path.join(tmp, "attrs"), "wb") as f:
        f.write(to_sign)
    value = subprocess.run(["openssl", "dgst", "-sha256", "-sign", key, os.path.join(tmp, "attrs")],
                           check=True, capture_output=True).stdout
    sig = [p for p in fields if token[p] == 0x04][-1]
    t, h, n = tlv(token, sig)
    assert n == len(value)
    token[sig + h:sig + h + n] = value
    return bytes(token)


def with_crls(token, pems):
    """The token with the CRLs (PEM files) as its SignedData's crls, just
    before its signerInfos: outside what the authority signs."""
    ders = b"".join(subprocess.run(["openssl", "crl", "-in", p, "-outform", "DER"], check=True,
                                   capture_output=True).stdout for p in pems)
    explicit = children(token, 0)[1]
    signed_data = children(token, explicit)[0]
    fields = children(token, signed_data)
    parts = [token[f:f + sum(tlv(token, f)[1:])] for f in fields]
    body = b"".join(bytes(x) for x in parts[:-1]) + encode(0xA1, ders) + bytes(parts[-1])
    return encode(0x30, token[children(token, 0)[0]:explicit] + encode(0xA0, encode(0x30, body)))


def add_timestamp(der, tsa, tmp, keep=None):
    key, cert = tsa.split(",")[:2]
    broken = tsa.endswith(",bad") or ",bad," in tsa
    when = [x[3:] for x in tsa.split(",")[2:] if x.startswith("at=")]
    # ContentInfo > [0] > SignedData > signerInfos (last SET) > SignerInfo
    ci = 0
    explicit = children(der, ci)[1]
    signed_data = children(der, explicit)[0]
    infos = children(der, signed_data)[-1]
    info = children(der, infos)[0]
    parts = children(der, info)
    sig_at = [p for p in parts if der[p] == 0x04][-1]
    t, h, n = tlv(der, sig_at)
    value = der[sig_at + h:sig_at + h + n]
    with open(os.path.join(tmp, "value"), "wb") as f:
        f.write(value)
    with open(os.path.join(tmp, "ts.cnf"), "w") as f:
        f.write("[tsa]\ndefault_tsa=t\n[t]\nserial=%s\ndefault_policy=1.2.3.4.1\n"
                "digests=sha256\nsigner_digest=sha256\ness_cert_id_alg=sha256\n"
                "ess_cert_id_chain=no\n" % os.path.join(tmp, "serial"))
    with open(os.path.join(tmp, "serial"), "w") as f:
        f.write("01\n")
    subprocess.run(["openssl", "ts", "-query", "-data", os.path.join(tmp, "value"), "-sha256",
                    "-cert", "-no_nonce", "-out", os.path.join(tmp, "q.tsq")], check=True,
                   capture_output=True)
    subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(tmp, "ts.cnf"),
                    "-queryfile", os.path.join(tmp, "q.tsq"), "-signer", cert, "-inkey", key,
                    "-token_out", "-out", os.path.join(tmp, "tok.der")], check=True,
                   capture_output=True)
    token = open(os.path.join(tmp, "tok.der"), "rb").read()
    if when:
        token = retime_token(token, when[0], key, tmp)
    crls = [x[4:] for x in tsa.split(",")[2:] if x.startswith("crl=")]
    if crls:
        token = with_crls(token, crls)
    token = bytearray(token)
    if broken:
        token[-1] ^= 0x01  # the authority's signature value ends the token
    token = bytes(token)
    if keep:
        open(keep + ".tok", "wb").write(token)
        open(keep + ".value", "wb").write(value)
    oid = bytes.fromhex("060B2A864886F70D010910020E")
    attr = encode(0x30, oid + encode(0x31, token))
    t, h, n = tlv(der, info)
    new_info = encode(0x30, der[info + h:info + h + n] + encode(0xA1, attr))
    # Rebuild each enclosing element with its new length.
    def rebuild(outer, old_child, new_child):
        t, h, n = tlv(der, outer)
        content = der[outer + h:outer + h + n]
        ct, ch, cn = tlv(der, old_child)
        start = old_child - (outer + h)
        return encode(t, content[:start] + new_child + content[start + ch + cn:])
    new_infos = rebuild(infos, info, new_info)
    new_sd = rebuild(signed_data, infos, new_infos)
    new_explicit = rebuild(explicit, signed_data, new_sd)
    return rebuild(ci, explicit, new_explicit)


def main(argv):
    src, out, ops = argv[1], argv[2], argv[3:]
    data = bytearray(open(src, "rb").read())
    startxref = int(re.findall(rb"startxref\s+(\d+)", data)[-1])
    tr = dict(parse_dict(last_trailer(data, startxref)))
    size = int(tr["/Size"])
    objs = {}    # number -> body bytes
    xref_only = {}
    bodies = {}  # current dictionary text of objects touched
    sign = None
    raw = []
    new_nums = []
    form = "table"
    hidden = {}    # number -> listed free in the table (hybrid)
    frees = []
    dups = []      # (number, "first"|"last")
    packed = []    # lists of numbers for new object streams
    packs = []     # lists of (number, body) for hand-made object streams
    points = {}    # number -> (stream, index)

    def subst(text):
        for k, n in enumerate(new_nums):
            text = text.replace("@%d" % (k + 1), str(n))
        return text

    def current(n):
        if n not in bodies:
            bodies[n] = show(src, n)
        return bodies[n]

    i = 0
    while i < len(ops):
        op = ops[i]
        if op == "set":
            n, body = int(ops[i + 1]), subst(ops[i + 2])
            bodies[n] = body
            objs[n] = None
            i += 3
        elif op == "setkey":
            n, key, value = int(ops[i + 1]), ops[i + 2], subst(ops[i + 3])
            entries = [(k, v) for k, v in parse_dict(current(n)) if k != key]
            entries.append((key, value))
            bodies[n] = dict_text(entries)
            objs[n] = None
            i += 4
        elif op == "delkey":
            n, key = int(ops[i + 1]), ops[i + 2]
            bodies[n] = dict_text([(k, v) for k, v in parse_dict(current(n)) if k != key])
            objs[n] = None
            i += 3
        elif op == "stream":
            n, payload = int(ops[i + 1]), ops[i + 2].encode("latin-1")
            objs[n] = b"<< /Length %d >>\nstream\n" % len(payload) + payload + b"\nendstream"
            i += 3
        elif op == "new":
            n = size
            size += 1
            new_nums.append(n)
            bodies[n] = subst(ops[i + 1])
            objs[n] = None
            i += 2
        elif op == "copy":
            n = size
            size += 1
            new_nums.append(n)
            bodies[n] = current(int(ops[i + 1]))
            objs[n] = None
            i += 2
        elif op == "raw":
            raw.append(ops[i + 1].encode("latin-1"))
            i += 2
        elif op == "info":
            tr["/Info"] = subst(ops[i + 1])
            i += 2
        elif op == "root":
            tr["/Root"] = subst(ops[i + 1])
            i += 2
        elif op == "xref":
            n, marker = int(ops[i + 1]), ops[i + 2].encode("latin-1")
            at = data.index(marker)
            xref_only[n] = data.index(b"%d 0 obj" % n, at)
            i += 3
        elif op == "sign":
            n = int(subst(ops[i + 1]))
            opts = {}
            i += 2
            while i < len(ops) and "=" in ops[i] and ops[i].split("=")[0] in (
                    "key", "cert", "p", "include", "subfilter", "md", "chain", "tamper", "tsa",
                    "m", "tabrix", "tabrixkeys", "vkeys", "short", "cms", "type", "filter",
                    "wrap", "tsakeep"):
                k, v = ops[i].split("=", 1)
                opts[k] = v
                i += 1
            refs = ""
            if "p" in opts:
                refs += ("<< /Type /SigRef /TransformMethod /DocMDP /TransformParams "
                         "<< /Type /TransformParams /P %s /V /1.2 >> >>" % opts["p"])
            if "include" in opts:
                names = " ".join("(%s)" % x for x in opts["include"].split("+"))
                refs += ("<< /Type /SigRef /TransformMethod /FieldMDP /TransformParams "
                         "<< /Type /TransformParams /Action /Include /Fields [%s] /V /1.2 >> >>" % names)
            if refs:
                refs = "/Reference [" + refs + "]"
            if "tabrix" in opts:
                refs += " /Tabrix << /FileAction %s %s >>" % (opts["tabrix"],
                                                              subst(opts.get("tabrixkeys", "")))
            if "vkeys" in opts:
                refs += " " + subst(opts["vkeys"])
            v = size
            size += 1
            objs[v] = ("<< /Type /%s %s/SubFilter /%s "
                       "/ByteRange [0 0000000000 0000000000 0000000000] /Contents <%s> "
                       "/M (D:%sZ) %s >>" % (
                           opts.get("type", "Sig"),
                           "" if opts.get("filter") == "none" else
                           "/Filter /%s " % opts.get("filter", "Adobe.PPKLite"),
                           opts.get("subfilter", "adbe.pkcs7.detached"),
                           "\n".join("0" * int(opts["wrap"]) for _ in range(16384 // int(opts["wrap"])))
                           if "wrap" in opts else "0" * 16384,
                           opts.get("m") or time.strftime("%Y%m%d%H%M%S", time.gmtime()), refs)).encode()
            entries = [(k, x) for k, x in parse_dict(current(n)) if k != "/V"]
            entries.append(("/V", "%d 0 R" % v))
            bodies[n] = dict_text(entries)
            objs[n] = None
            if "p" in opts:
                cat = int(tr["/Root"].split()[0])
                ce = [(k, x) for k, x in parse_dict(current(cat)) if k != "/Perms"]
                ce.append(("/Perms", "<< /DocMDP %d 0 R >>" % v))
                bodies[cat] = dict_text(ce)
                objs[cat] = None
            sign = (v, opts)
        elif op == "form":
            form = ops[i + 1]
            assert form in ("table", "stream", "hybrid"), form
            i += 2
        elif op == "hide":
            n = int(subst(ops[i + 1]))
            free = i + 2 < len(ops) and ops[i + 2] == "free"
            hidden[n] = free
            i += 3 if free else 2
        elif op == "free":
            frees.append(int(ops[i + 1]))
            i += 2
        elif op == "dup":
            dups.append((int(ops[i + 1]), ops[i + 2]))
            i += 3
        elif op == "objstm":
            nums = []
            i += 1
            while i < len(ops) and re.match(r"^@?\d+$", ops[i]):
                nums.append(int(subst(ops[i])))
                i += 1
            packed.append(nums)
        elif op == "pack":
            pairs = []
            i += 1
            while i + 1 < len(ops) and re.match(r"^\d+$", ops[i]):
                pairs.append((int(ops[i]), subst(ops[i + 1])))
                size = max(size, int(ops[i]) + 1)
                i += 2
            packs.append(pairs)
        elif op == "point":
            points[int(ops[i + 1])] = (int(ops[i + 2]), int(ops[i + 3]))
            i += 4
        elif op == "dss":
            pems = []
            i += 1
            data_files = {}
            while i < len(ops) and (ops[i].endswith(".pem") or
                                    ops[i].split("=")[0] in ("crl", "ocsp")):
                if ops[i].endswith(".pem"):
                    pems.append(ops[i])
                else:
                    k, v = ops[i].split("=", 1)
                    data_files[k] = open(v, "rb").read()
                i += 1
            size = add_dss(src, data, tr, pems, objs, bodies, current, size, data_files)
        else:
            raise SystemExit("unknown operation " + op)

    # New objects may name ones made after them.
    for n in objs:
        if objs[n] is None:
            objs[n] = subst(bodies[n]).encode("latin-1")
    for k in ("/Root", "/Info"):
        if k in tr:
            tr[k] = subst(tr[k])
    out_data = bytearray(data)
    if not out_data.endswith(b"\n"):
        out_data += b"\n"
    for block in raw:
        out_data += block + b"\n"
    # entries: number -> ("n", offset) | ("f",) | ("c", stream, index)
    entries = {n: ("n", off) for n, off in xref_only.items()}
    in_streams = set(n for nums in packed for n in nums)
    for n in sorted(objs):
        if n in in_streams:
            continue
        entries[n] = ("n", len(out_data))
        out_data += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"

    def object_stream(pairs):
        nonlocal size, out_data
        s_num = size
        size += 1
        head, body = [], b""
        for n, text in pairs:
            head.append("%d %d" % (n, len(body)))
            body += text + b"\n"
        head = (" ".join(head) + "\n").encode()
        payload = zlib.compress(head + body)
        entries[s_num] = ("n", len(out_data))
        out_data += (b"%d 0 obj\n<< /Type /ObjStm /N %d /First %d /Filter /FlateDecode /Length %d >>"
                     b"\nstream\n" % (s_num, len(pairs), len(head), len(payload)) + payload +
                     b"\nendstream\nendobj\n")
        return s_num

    for nums in packed:
        s_num = object_stream([(n, objs[n]) for n in nums])
        for k, n in enumerate(nums):
            entries[n] = ("c", s_num, k)
    for pairs in packs:
        s_num = object_stream([(n, body.encode("latin-1")) for n, body in pairs])
        for k, (n, body) in enumerate(pairs):
            if n not in entries:
                entries[n] = ("c", s_num, k)
    for n, (s_num, k) in points.items():
        entries[n] = ("c", s_num, k)
    for n in frees:
        entries[n] = ("f",)
    source = source_entries(src) if dups else {}
    # The section's list: (number, entry), a duplicate before or after the
    # update's own entry.
    listed = []
    for n in sorted(entries):
        listed.append((n, entries[n]))
    # In a hybrid update the other entry goes to the stream instead: the
    # table holds the update's entry ("first") or the input's ("last").
    stream_extra = []
    for n, where in dups:
        at = [k for k, (m, e) in enumerate(listed) if m == n][0]
        if form == "hybrid":
            mine = listed[at][1]
            listed[at] = (n, mine if where == "first" else source[n])
            stream_extra.append((n, source[n] if where == "first" else mine))
            continue
        listed.insert(at if where == "last" else at + 1, (n, source[n]))
    extra = "".join(" %s %s" % (k, tr[k]) for k in ("/Root", "/Info", "/ID") if k in tr)

    def table_line(e):
        if e[0] == "f":
            return b"0000000000 65535 f \n"
        assert e[0] == "n", "a compressed entry cannot be in a table"
        return b"%010d 00000 n \n" % e[1]

    def xref_stream(items, prev, keys):
        nonlocal size, out_data
        x_num = size
        size += 1
        x_at = len(out_data)
        items = items + [(x_num, ("n", x_at))]
        rows, index = b"", []
        for n, e in items:
            index.append("%d 1" % n)
            if e[0] == "n":
                rows += bytes([1]) + e[1].to_bytes(4, "big") + (0).to_bytes(2, "big")
            elif e[0] == "c":
                rows += bytes([2]) + e[1].to_bytes(4, "big") + e[2].to_bytes(2, "big")
            else:
                rows += bytes([0]) + (0).to_bytes(4, "big") + (0xFFFF).to_bytes(2, "big")
        payload = zlib.compress(rows)
        out_data += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Index [%s] %s%s"
                     b" /Filter /FlateDecode /Length %d >>\nstream\n" % (
                         x_num, size, " ".join(index).encode(),
                         b"/Prev %d" % prev if prev is not None else b"",
                         keys.encode("latin-1"), len(payload)) + payload + b"\nendstream\nendobj\n")
        return x_at

    if form == "stream":
        xref_at = xref_stream(listed, startxref, extra)
    else:
        if form == "hybrid":
            in_stream = [(n, e) for n, e in listed if n in hidden or e[0] == "c"] + stream_extra
            in_table = [(n, ("f",) if hidden.get(n) else e) for n, e in listed
                        if (n not in hidden and e[0] != "c") or hidden.get(n)]
            stm_at = xref_stream(in_stream, None, "")
            in_table = [(0, ("f",))] + in_table
        else:
            in_table = listed
        xref_at = len(out_data)
        out_data += b"xref\n"
        for n, e in in_table:
            out_data += b"%d 1\n" % n + table_line(e)
        if form == "hybrid":
            extra += " /XRefStm %d" % stm_at
        out_data += b"trailer\n<< /Size %d /Prev %d%s >>\n" % (size, startxref,
                                                               extra.encode("latin-1"))
    out_data += b"startxref\n%d\n%%%%EOF\n" % xref_at

    if sign:
        v, opts = sign
        start = out_data.index(b"%d 0 obj" % v, len(data) - 1)
        c0 = out_data.index(b"/Contents <", start) + len(b"/Contents ")
        c1 = out_data.index(b">", c0) + 1
        end = len(out_data) - int(opts.get("short", 0))
        br = b"[0 %010d %010d %010d]" % (c0, c1, end - c1)
        b0 = out_data.index(b"/ByteRange [", start) + len(b"/ByteRange ")
        b1 = out_data.index(b"]", b0) + 1
        assert len(br) == b1 - b0
        out_data[b0:b1] = br
        with tempfile.TemporaryDirectory() as tmp:
            signed = os.path.join(tmp, "signed")
            with open(signed, "wb") as f:
                f.write(out_data[:c0] + out_data[c1:end])
            cmd = ["openssl", "cms", "-sign", "-binary", "-in", signed, "-outform", "DER",
                   "-signer", opts.get("cert", ""), "-inkey", opts.get("key", ""),
                   "-md", opts.get("md", "sha256"), "-out", os.path.join(tmp, "sig")]
            if "chain" in opts:
                cmd += ["-certfile", opts["chain"]]
            if "cms" in opts:
                cmd = shlex.split(opts["cms"]) + [signed, os.path.join(tmp, "sig")]
            subprocess.run(cmd, check=True)
            der = open(os.path.join(tmp, "sig"), "rb").read()
            if "tsa" in opts:
                der = add_timestamp(der, opts["tsa"], tmp, opts.get("tsakeep"))
        hexsig = der.hex().upper().encode()
        # The digits go where the placeholder's digits stand, so a string
        # broken into lines (wrap=) keeps its line breaks.
        places = [c0 + 1 + i for i, b in enumerate(out_data[c0 + 1:c1 - 1]) if b != ord("\n")]
        assert len(hexsig) <= len(places)
        for at, digit in zip(places, hexsig):
            out_data[at] = digit
        if opts.get("tamper"):
            at = out_data.index(b"Page 1")
            out_data[at + 5] = ord("7")
    open(out, "wb").write(out_data)


if __name__ == "__main__":
    main(sys.argv)
