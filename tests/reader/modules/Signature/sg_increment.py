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
                      tsa=KEY,CERT[,bad][,at=YYYYMMDDHHMMSS] (a time-stamp
                      token by openssl ts over the signature value, as an
                      unsigned attribute; "bad" breaks the token's own
                      signature; "at" gives the token that time, signed
                      anew by the authority's key), m=YYYYMMDDHHMMSS (the
                      signing time the value claims, UTC; default now),
                      tabrix=A (the reader's file action A on the value),
                      tabrixkeys=TEXT (more entries in that /Tabrix, as
                      "/Face 12 0 R"), vkeys=TEXT (more entries in the
                      value dictionary itself),
                      short=K (the byte range stops K bytes before the end),
                      cms=COMMAND (the DER is written by COMMAND SIGNED OUT,
                      split as a shell would, instead of by openssl; key and
                      cert are then not needed).
                      N may be a new object's @k.
"""
import re
import shlex
import subprocess
import sys
import tempfile
import os
import time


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


def show(path, num):
    return subprocess.run(["qpdf", path, "--show-object=%d" % num], check=True,
                          capture_output=True, text=True, encoding="latin-1").stdout.strip()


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


def add_timestamp(der, tsa, tmp):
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
    token = bytearray(token)
    if broken:
        token[-1] ^= 0x01  # the authority's signature value ends the token
    token = bytes(token)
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
    trailer = re.findall(rb"trailer\s*(<<.*?>>)\s*startxref", data, re.S)[-1].decode("latin-1")
    tr = dict(parse_dict(trailer))
    size = int(tr["/Size"])
    objs = {}    # number -> body bytes
    xref_only = {}
    bodies = {}  # current dictionary text of objects touched
    sign = None
    raw = []
    new_nums = []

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
                    "m", "tabrix", "tabrixkeys", "vkeys", "short", "cms"):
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
            objs[v] = ("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /%s "
                       "/ByteRange [0 0000000000 0000000000 0000000000] /Contents <%s> "
                       "/M (D:%sZ) %s >>" % (
                           opts.get("subfilter", "adbe.pkcs7.detached"), "0" * 16384,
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
    offsets = dict(xref_only)
    for n in sorted(objs):
        offsets[n] = len(out_data)
        out_data += b"%d 0 obj\n" % n + objs[n] + b"\nendobj\n"
    xref_at = len(out_data)
    out_data += b"xref\n"
    for n in sorted(offsets):
        out_data += b"%d 1\n%010d 00000 n \n" % (n, offsets[n])
    extra = "".join(" %s %s" % (k, tr[k]) for k in ("/Root", "/Info", "/ID") if k in tr)
    out_data += b"trailer\n<< /Size %d /Prev %d%s >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, startxref, extra.encode("latin-1"), xref_at)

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
                der = add_timestamp(der, opts["tsa"], tmp)
        hexsig = der.hex().upper().encode()
        assert len(hexsig) <= c1 - c0 - 2
        out_data[c0 + 1:c0 + 1 + len(hexsig)] = hexsig
        if opts.get("tamper"):
            at = out_data.index(b"Page 1")
            out_data[at + 5] = ord("7")
    open(out, "wb").write(out_data)


if __name__ == "__main__":
    main(sys.argv)
