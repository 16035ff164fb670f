#!/usr/bin/env python3
"""Signature values written field by field, for the CMS verdict table.

sg_cms_cases.py serve DIR
    serves DIR/www on 127.0.0.1 (a free port, printed as "PORT n") and
    logs each request's path to DIR/www.log; runs until killed.
sg_cms_cases.py pki DIR PORT
    makes the test PKI in DIR: a root, signers of every key and usage
    shape, CRLs of every scope and the trust bundles (see make_pki); the
    signers named dp* have their CRL distribution point on 127.0.0.1:PORT.
sg_cms_cases.py store DIR PORT OCSP_PORT ROLL_PORT
    after pki: the PKI of the store-rule cases (see make_store); its
    responder-naming certificates name 127.0.0.1:OCSP_PORT, the cached
    rollover's certificates the distribution point 127.0.0.1:ROLL_PORT
    serving DIR/rolldp/www.
sg_cms_cases.py fresh DIR POINT_PORT OCSP_PORT
    after store: the freshness, source and key cases (see make_fresh);
    their distribution points name 127.0.0.1:POINT_PORT serving
    DIR/frdp/www, their responder 127.0.0.1:OCSP_PORT.
sg_cms_cases.py sign DIR CASE SIGNED OUT
    writes the CMS signed data of CASE over the bytes in SIGNED to OUT
    (DER), and keeps both as DIR/cases/CASE.der and CASE.bin for the
    oracles.
"""
import base64
import datetime
import hashlib
import http.server
import os
import shutil
import socketserver
import subprocess
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID, ObjectIdentifier

# ------------------------------------------------------------ DER


def tlv(tag, body):
    n = len(body)
    if n < 0x80:
        head = bytes([n])
    else:
        raw = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([0x80 | len(raw)]) + raw
    return bytes([tag]) + head + body


def seq(*parts):
    return tlv(0x30, b"".join(parts))


def set_of(parts, tag=0x31):
    return tlv(tag, b"".join(sorted(parts)))


def oid(dotted):
    nums = [int(x) for x in dotted.split(".")]
    out = bytes([40 * nums[0] + nums[1]])
    for n in nums[2:]:
        chunk = [n & 0x7F]
        n >>= 7
        while n:
            chunk.append(0x80 | (n & 0x7F))
            n >>= 7
        out += bytes(reversed(chunk))
    return tlv(0x06, out)


def integer(n):
    raw = n.to_bytes(max(1, (n.bit_length() + 8) // 8), "big", signed=True)
    return tlv(0x02, raw)


def octets(b):
    return tlv(0x04, b)


NULL = b"\x05\x00"
ID_DATA = "1.2.840.113549.1.7.1"
ID_SIGNED = "1.2.840.113549.1.7.2"
ID_TSTINFO = "1.2.840.113549.1.9.16.1.4"
ATTR_CONTENT_TYPE = "1.2.840.113549.1.9.3"
ATTR_DIGEST = "1.2.840.113549.1.9.4"
ATTR_ESS = {"v1": "1.2.840.113549.1.9.16.2.12", "v2": "1.2.840.113549.1.9.16.2.47"}
ATTR_ARCHIVAL = "1.2.840.113583.1.1.8"
DIGESTS = {"sha256": "2.16.840.1.101.3.4.2.1", "sha1": "1.3.14.3.2.26",
           "md5": "1.2.840.113549.2.5"}
HASHES = {"sha256": hashes.SHA256, "sha1": hashes.SHA1, "md5": hashes.MD5}


def alg(dotted, params=NULL):
    return seq(oid(dotted), params) if params is not None else seq(oid(dotted))


# ------------------------------------------------------------ PKI

NOW = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
DOCSIGN = ObjectIdentifier("1.3.6.1.4.1.311.10.3.12")
ADOBE = ObjectIdentifier("1.2.840.113583.1.1.5")
UNKNOWN_CRITICAL = ObjectIdentifier("1.3.6.1.4.1.55555.7.1")
KU = dict(digital_signature=False, content_commitment=False, key_encipherment=False,
          data_encipherment=False, key_agreement=False, key_cert_sign=False, crl_sign=False,
          encipher_only=False, decipher_only=False)


def usage(**on):
    return x509.KeyUsage(**dict(KU, **on))


# name: (key kind, key usage or None, extended key usages or None, CA,
#        distribution point file or None)
SIGNERS = {
    "good": ("rsa2048", usage(digital_signature=True, content_commitment=True), None, False, None),
    "nonrep": ("rsa2048", usage(content_commitment=True), None, False, None),
    "keyenc": ("rsa2048", usage(key_encipherment=True), None, False, None),
    "serverauth": ("rsa2048", usage(digital_signature=True), [ExtendedKeyUsageOID.SERVER_AUTH],
                   False, None),
    "email": ("rsa2048", usage(digital_signature=True), [ExtendedKeyUsageOID.EMAIL_PROTECTION],
              False, None),
    "docsign": ("rsa2048", usage(digital_signature=True), [DOCSIGN], False, None),
    "adobe": ("rsa2048", usage(digital_signature=True), [ADOBE], False, None),
    "anyeku": ("rsa2048", usage(digital_signature=True),
               [ExtendedKeyUsageOID.ANY_EXTENDED_KEY_USAGE], False, None),
    "noku": ("rsa2048", None, None, False, None),
    "sub": ("rsa2048", usage(key_cert_sign=True, crl_sign=True), None, True, None),
    "rsa512": ("rsa512", usage(digital_signature=True), None, False, None),
    "rsa1024": ("rsa1024", usage(digital_signature=True), None, False, None),
    "ec256": ("p256", usage(digital_signature=True), None, False, None),
    "ec192": ("p192", usage(digital_signature=True), None, False, None),
    "revoked": ("rsa2048", usage(digital_signature=True), None, False, None),
    "dpscope": ("rsa2048", usage(digital_signature=True), None, False, "scope.crl"),
    "dpcrit": ("rsa2048", usage(digital_signature=True), None, False, "crit.crl"),
    "dpgood": ("rsa2048", usage(digital_signature=True), None, False, "good.crl"),
}


def make_key(kind, path):
    if kind == "rsa_e1":
        # A real modulus with e = d = 1: the "signature" is the padded
        # digest itself, made with no secret at all.
        n = rsa.generate_private_key(65537, 2048).private_numbers()
        p, q = n.p, n.q
        der = tlv(0x30, b"".join(integer(v) for v in
                                 (0, p * q, 1, 1, p, q, 1, 1, pow(q, -1, p))))
        open(path, "wb").write(b"-----BEGIN RSA PRIVATE KEY-----\n" +
                               base64.encodebytes(der) + b"-----END RSA PRIVATE KEY-----\n")
        return load_key(path)
    if kind == "rsa_e3":
        key = rsa.generate_private_key(3, 2048)
        open(path, "wb").write(key.private_bytes(serialization.Encoding.PEM,
                                                 serialization.PrivateFormat.PKCS8,
                                                 serialization.NoEncryption()))
        return key
    if kind.startswith("rsa") and int(kind[3:]) < 1024:
        # Below what the library makes; openssl still does.
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                        "rsa_keygen_bits:" + kind[3:], "-out", path], check=True,
                       stderr=subprocess.DEVNULL)
        return serialization.load_pem_private_key(open(path, "rb").read(), None)
    if kind.startswith("rsa"):
        key = rsa.generate_private_key(65537, int(kind[3:]))
    else:
        key = ec.generate_private_key(ec.SECP256R1() if kind == "p256" else ec.SECP192R1())
    open(path, "wb").write(key.private_bytes(serialization.Encoding.PEM,
                                             serialization.PrivateFormat.PKCS8,
                                             serialization.NoEncryption()))
    return key


def der_body(element):
    """The contents of one DER element, its tag and length cut off."""
    n, at = element[1], 2
    if n & 0x80:
        at += n & 0x7F
    return element[at:]


class UnitExponentKey:
    """An RSA key of exponent e = d = 1, which older versions of the library
    neither load nor hold: its "signature" is the padded DigestInfo itself."""

    def __init__(self, n):
        self.n = n
        self.size = (n.bit_length() + 7) // 8

    def public_der(self):
        """RSAPublicKey (n, 1), the subjectPublicKey of its certificates."""
        return seq(integer(self.n), integer(1))

    def spki(self):
        return seq(alg("1.2.840.113549.1.1.1"), tlv(0x03, b"\x00" + self.public_der()))

    def sign(self, data, pad, algorithm):
        assert isinstance(pad, padding.PKCS1v15)
        digest = hashlib.new(algorithm.name, data).digest()
        info = seq(alg(DIGESTS[algorithm.name]), octets(digest))
        return b"\x00\x01" + b"\xff" * (self.size - len(info) - 3) + b"\x00" + info


def load_key(path):
    raw = open(path, "rb").read()
    if b"BEGIN RSA PRIVATE KEY" in raw:
        # RSAPrivateKey { version, n, e, ... }: exponent 1 gets the stand-in.
        der = base64.b64decode(b"".join(raw.splitlines()[1:-1]))
        n, e = (int.from_bytes(der_body(v), "big") for v in der_children(der)[1:3])
        if e == 1:
            return UnitExponentKey(n)
    return serialization.load_pem_private_key(raw, None)


def key_id(key):
    """The subject key identifier of key (SHA-1 of its subjectPublicKey)."""
    if isinstance(key, UnitExponentKey):
        return x509.SubjectKeyIdentifier(hashlib.sha1(key.public_der()).digest())
    return x509.SubjectKeyIdentifier.from_public_key(key.public_key())


_PLACEHOLDER = []


def placeholder_key():
    """An ordinary RSA key for the library's builders where the real key is
    a UnitExponentKey; its key and signature are replaced afterwards."""
    if not _PLACEHOLDER:
        _PLACEHOLDER.append(rsa.generate_private_key(65537, 2048))
    return _PLACEHOLDER[0]


def placeholder_cert():
    """A self-signed certificate of placeholder_key."""
    if len(_PLACEHOLDER) < 2:
        name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Placeholder")])
        key = placeholder_key()
        _PLACEHOLDER.append(
            x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(1)
            .not_valid_before(NOW).not_valid_after(NOW + datetime.timedelta(days=1))
            .sign(key, hashes.SHA256()))
    return _PLACEHOLDER[1]


def builder_key(key):
    return placeholder_key() if isinstance(key, UnitExponentKey) else key


def resign(der, key, tbs=None):
    """der (SEQUENCE { tbs, signatureAlgorithm, BIT STRING, ... }) with its
    first field replaced by tbs (if given) and signed anew by key (RSA,
    PKCS#1 v1.5 with SHA-256, the algorithm the library wrote)."""
    fields = der_children(der)
    tbs = tbs or fields[0]
    value = key.sign(tbs, padding.PKCS1v15(), hashes.SHA256())
    return seq(tbs, fields[1], tlv(0x03, b"\x00" + value), *fields[3:])


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def make_pki(d, port):
    """The root signs every signer; its CRLs: full.crl (lists "revoked"),
    cacerts.crl (newer, onlyContainsCACerts), crit.crl (an unknown critical
    extension), good.crl (full, lists nobody). Bundles: trust.pem (root and
    full.crl), scope.pem (root, full.crl and the newer cacerts.crl),
    cacerts.pem (root and cacerts.crl), crit.pem (root and crit.crl),
    root.pem (the root alone). www/ serves cacerts.crl as scope.crl,
    crit.crl and good.crl."""
    os.makedirs(os.path.join(d, "www"), exist_ok=True)
    os.makedirs(os.path.join(d, "cases"), exist_ok=True)
    root_key = make_key("rsa2048", os.path.join(d, "root.key"))
    root_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Case Root")])
    ski = x509.SubjectKeyIdentifier.from_public_key(root_key.public_key())
    root = (x509.CertificateBuilder().subject_name(root_name).issuer_name(root_name)
            .public_key(root_key.public_key()).serial_number(1)
            .not_valid_before(NOW - datetime.timedelta(days=2))
            .not_valid_after(NOW + datetime.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), True)
            .add_extension(usage(key_cert_sign=True, crl_sign=True), True)
            .add_extension(ski, False)
            .sign(root_key, hashes.SHA256()))
    open(os.path.join(d, "root.pem"), "wb").write(pem(root))
    aki = x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(ski)
    serials = {}
    for n, (name, (kind, ku, eku, ca, dp)) in enumerate(sorted(SIGNERS.items())):
        key = make_key(kind, os.path.join(d, name + ".key"))
        serial = 0x1000 + n
        serials[name] = serial
        b = (x509.CertificateBuilder()
             .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name),
                                      x509.NameAttribute(NameOID.EMAIL_ADDRESS,
                                                         name + "@example.org")]))
             .issuer_name(root_name).public_key(key.public_key()).serial_number(serial)
             .not_valid_before(NOW - datetime.timedelta(days=1))
             .not_valid_after(NOW + datetime.timedelta(days=30))
             .add_extension(x509.BasicConstraints(ca=ca, path_length=None), ca)
             .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), False)
             .add_extension(aki, False))
        if ku:
            b = b.add_extension(ku, True)
        if eku:
            b = b.add_extension(x509.ExtendedKeyUsage(eku), False)
        if dp:
            url = "http://127.0.0.1:%d/%s" % (port, dp)
            b = b.add_extension(x509.CRLDistributionPoints([x509.DistributionPoint(
                [x509.UniformResourceIdentifier(url)], None, None, None)]), False)
        open(os.path.join(d, name + ".pem"), "wb").write(pem(b.sign(root_key, hashes.SHA256())))

    def crl(name, age_minutes, revoked=(), idp=None, critical=False):
        b = (x509.CertificateRevocationListBuilder().issuer_name(root_name)
             .last_update(NOW - datetime.timedelta(minutes=age_minutes))
             .next_update(NOW + datetime.timedelta(days=7))
             .add_extension(aki, False)
             .add_extension(x509.CRLNumber(1000 - age_minutes), False))
        for who in revoked:
            b = b.add_revoked_certificate(
                x509.RevokedCertificateBuilder().serial_number(serials[who])
                .revocation_date(NOW - datetime.timedelta(days=1)).build())
        if idp:
            b = b.add_extension(idp, True)
        if critical:
            b = b.add_extension(x509.UnrecognizedExtension(UNKNOWN_CRITICAL, b"\x05\x00"), True)
        c = b.sign(root_key, hashes.SHA256())
        open(os.path.join(d, name), "wb").write(c.public_bytes(serialization.Encoding.PEM))
        return c

    only_ca = x509.IssuingDistributionPoint(
        full_name=None, relative_name=None, only_contains_user_certs=False,
        only_contains_ca_certs=True, only_some_reasons=None, indirect_crl=False,
        only_contains_attribute_certs=False)
    full = crl("full.crl", 60, revoked=["revoked"])
    cacerts = crl("cacerts.crl", 30, idp=only_ca)
    crit = crl("crit.crl", 10, critical=True)
    good = crl("good.crl", 20)
    for name, c in (("scope.crl", cacerts), ("crit.crl", crit), ("good.crl", good)):
        open(os.path.join(d, "www", name), "wb").write(c.public_bytes(serialization.Encoding.DER))
    bundles = {"trust.pem": [full], "scope.pem": [full, cacerts], "cacerts.pem": [cacerts],
               "crit.pem": [crit]}
    for name, crls in bundles.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(pem(root))
            for c in crls:
                f.write(c.public_bytes(serialization.Encoding.PEM))


# ------------------------------------------------------------ store rules

TIME_STAMPING = ExtendedKeyUsageOID.TIME_STAMPING


def issue_cert(d, serial, ocsp_url, crl_port, name, issuer, issuer_key, key=None, kind="rsa2048",
               ku=None, eku=None, ca=False, start=-1, end=30, exts=(), subject=None, aia=False,
               dp=None, dp_port=None):
    """The certificate NAME (with a new key of `kind` unless `key` is given)
    issued by issuer_key; serial: a one-item list holding the last serial
    given."""
    if key is None:
        key = make_key(kind, os.path.join(d, name + ".key"))
    serial[0] += 1
    ski = key_id(key)
    isk = key_id(issuer_key)
    b = (x509.CertificateBuilder()
         .subject_name(subject or x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)]))
         .issuer_name(issuer.subject if issuer is not None else subject)
         .public_key(builder_key(key).public_key()).serial_number(serial[0])
         .not_valid_before(NOW + datetime.timedelta(days=start))
         .not_valid_after(NOW + datetime.timedelta(days=end))
         .add_extension(x509.BasicConstraints(ca=ca, path_length=None), True)
         .add_extension(ski, False)
         .add_extension(x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(isk),
                        False)
         .add_extension(ku or (usage(key_cert_sign=True, crl_sign=True) if ca else
                               usage(digital_signature=True)), True))
    if eku:
        b = b.add_extension(x509.ExtendedKeyUsage(eku), True)
    if aia:
        b = b.add_extension(x509.AuthorityInformationAccess([x509.AccessDescription(
            x509.oid.AuthorityInformationAccessOID.OCSP,
            x509.UniformResourceIdentifier(ocsp_url))]), False)
    if dp:
        b = b.add_extension(x509.CRLDistributionPoints([x509.DistributionPoint(
            [x509.UniformResourceIdentifier("http://127.0.0.1:%d/%s" % (dp_port or crl_port,
                                                                       dp))],
            None, None, None)]), False)
    for ext in exts:
        b = b.add_extension(ext, False)
    cert = b.sign(builder_key(issuer_key), hashes.SHA256())
    if isinstance(key, UnitExponentKey) or isinstance(issuer_key, UnitExponentKey):
        # The library makes no key of exponent 1: the placeholder's
        # SubjectPublicKeyInfo (the TBS's seventh field) becomes (n, 1).
        der = cert.public_bytes(serialization.Encoding.DER)
        fields = der_children(der_children(der)[0])
        if isinstance(key, UnitExponentKey):
            fields[6] = key.spki()
        cert = x509.load_der_x509_certificate(resign(der, issuer_key, seq(*fields)))
    open(os.path.join(d, name + ".pem"), "wb").write(pem(cert))
    return cert, key


def index_line(cert, revoked):
    """The line of an openssl ca database for cert: valid, or revoked an
    hour ago (keyCompromise)."""
    when = lambda t: t.strftime("%y%m%d%H%M%SZ")
    return "%s\t%s\t%s\t%X\tunknown\t/CN=%s\n" % (
        "R" if revoked else "V", when(cert.not_valid_after_utc if hasattr(
            cert, "not_valid_after_utc") else cert.not_valid_after),
        when(NOW - datetime.timedelta(hours=1)) + ",keyCompromise" if revoked else "",
        cert.serial_number, cert.subject.get_attributes_for_oid(NameOID.COMMON_NAME)[0].value)


def make_store(d, crl_port, ocsp_port, roll_port):
    """After make_pki: the certificates, CRLs, OCSP answers and bundles of
    the store-rule cases, all under the same root unless said.
      polca (requireExplicitPolicy 0, anyPolicy) issues nopolicy (no
        certificatePolicies) and withpolicy (1.2.3.4.5); policy.pem: root,
        full.crl, polca.crl.
      tsa, tsa512 (a 512-bit RSA key), tsaocsp (names the responder at
        OCSP_PORT): time-stamping authorities.
      future (valid from 10 days ahead), expired (until 6 hours ago);
        long.pem: root and a CRL current for 60 days.
      arcrl: its distribution point serves arnew.crl (newer, lists
        nobody); arold.crl lists it (keyCompromise), and so does
        arexpired.crl, out of date since 10 hours.
      arocsp: names the responder, which says good; ocsp_good.der and
        ocsp_revoked.der are the root's answers for it.
      twina, twinb: one key, two certificates.
      Roll Root: rollroot (old key, self-signed), rollover (same name, new
        key, signed by the old), rolled (signed by the new key);
        rollold.crl and rollnew.crl under each key; roll_both.pem,
        roll_old.pem, roll_new.pem.
      The cached rollover, its lists served by the point at ROLL_PORT
        (rolldp/www, in DER; PEM copies here): rollcover (rollover's key and
        name, signed by the old key, its point rollcold.crl), rollcold and
        rollcrevoked (old key, point rollcold.crl), rollcnew and rollcnrevoked
        (new key, point rollcnew.crl); rollcold.crl (old key) lists
        rollcrevoked, rollcnew.crl (new key, newer) lists rollcnrevoked.
      direct_revoked.pem, direct_good.pem: trust.pem with the signer
        itself (revoked, good) trusted.
    ocsp/ holds the responder's index (arocsp and tsaocsp good), ca.pem and
    ca.key."""
    root_key = serialization.load_pem_private_key(open(os.path.join(d, "root.key"), "rb").read(),
                                                  None)
    root = x509.load_pem_x509_certificate(open(os.path.join(d, "root.pem"), "rb").read())
    ocsp_url = "http://127.0.0.1:%d/" % ocsp_port
    serial = [0x2000]

    def issue(name, issuer, issuer_key, **options):
        return issue_cert(d, serial, ocsp_url, crl_port, name, issuer, issuer_key, **options)

    def crl(name, issuer_name, key, age_minutes=30, days=7, revoked=(), revoked_hours=1):
        isk = x509.SubjectKeyIdentifier.from_public_key(key.public_key())
        b = (x509.CertificateRevocationListBuilder().issuer_name(issuer_name)
             .last_update(NOW - datetime.timedelta(minutes=age_minutes))
             .next_update(NOW + datetime.timedelta(days=days))
             .add_extension(x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(isk),
                            False)
             .add_extension(x509.CRLNumber(100000 - age_minutes), False))
        for cert in revoked:
            b = b.add_revoked_certificate(
                x509.RevokedCertificateBuilder().serial_number(cert.serial_number)
                .revocation_date(NOW - datetime.timedelta(hours=revoked_hours))
                .add_extension(x509.CRLReason(x509.ReasonFlags.key_compromise), False).build())
        c = b.sign(key, hashes.SHA256())
        open(os.path.join(d, name), "wb").write(c.public_bytes(serialization.Encoding.PEM))
        return c

    def bundle(name, *parts):
        with open(os.path.join(d, name), "wb") as f:
            for part in parts:
                f.write(open(os.path.join(d, part), "rb").read())

    # Policies.
    polca, polca_key = issue("polca", root, root_key, ca=True, exts=[
        x509.PolicyConstraints(require_explicit_policy=0, inhibit_policy_mapping=None),
        x509.CertificatePolicies([x509.PolicyInformation(
            ObjectIdentifier("2.5.29.32.0"), None)])])
    issue("nopolicy", polca, polca_key)
    issue("withpolicy", polca, polca_key, exts=[x509.CertificatePolicies(
        [x509.PolicyInformation(ObjectIdentifier("1.2.3.4.5"), None)])])
    crl("polca.crl", polca.subject, polca_key)
    bundle("policy.pem", "root.pem", "full.crl", "polca.crl")
    # Time stamps.
    ts_usage = usage(digital_signature=True)
    issue("tsa", root, root_key, ku=ts_usage, eku=[TIME_STAMPING], start=-40, end=60)
    issue("tsa512", root, root_key, kind="rsa512", ku=ts_usage, eku=[TIME_STAMPING], start=-40,
          end=60)
    tsaocsp, _ = issue("tsaocsp", root, root_key, ku=ts_usage, eku=[TIME_STAMPING], start=-40,
                       end=60, aia=True)
    issue("future", root, root_key, start=10, end=40)
    issue("expired", root, root_key, start=-20, end=-0.25)
    crl("long.crl", root.subject, root_key, age_minutes=5, days=60)
    bundle("long.pem", "root.pem", "long.crl")
    # Revocation data in the file.
    arcrl, _ = issue("arcrl", root, root_key, dp="arnew.crl")
    crl("arold.crl", root.subject, root_key, age_minutes=120, revoked=[arcrl])
    crl("arexpired.crl", root.subject, root_key, age_minutes=20 * 60, days=-10 / 24,
        revoked=[arcrl], revoked_hours=22)
    new = crl("arnew.crl", root.subject, root_key, age_minutes=10)
    open(os.path.join(d, "www", "arnew.crl"), "wb").write(
        new.public_bytes(serialization.Encoding.DER))
    arocsp, _ = issue("arocsp", root, root_key, aia=True)
    os.makedirs(os.path.join(d, "ocsp"), exist_ok=True)
    shutil.copyfile(os.path.join(d, "root.pem"), os.path.join(d, "ocsp", "ca.pem"))
    shutil.copyfile(os.path.join(d, "root.key"), os.path.join(d, "ocsp", "ca.key"))

    open(os.path.join(d, "ocsp", "index.txt"), "w").write(
        index_line(arocsp, False) + index_line(tsaocsp, False))
    for state in ("good", "revoked"):
        index = os.path.join(d, "ocsp", state + ".txt")
        open(index, "w").write(index_line(arocsp, state == "revoked"))
        req = os.path.join(d, "ocsp", state + ".req")
        subprocess.run(["openssl", "ocsp", "-issuer", os.path.join(d, "root.pem"), "-cert",
                        os.path.join(d, "arocsp.pem"), "-no_nonce", "-reqout", req], check=True,
                       capture_output=True)
        subprocess.run(["openssl", "ocsp", "-index", index, "-CA", os.path.join(d, "root.pem"),
                        "-rsigner", os.path.join(d, "root.pem"), "-rkey",
                        os.path.join(d, "root.key"), "-reqin", req, "-respout",
                        os.path.join(d, "ocsp_%s.der" % state), "-ndays", "7"], check=True,
                       capture_output=True)
    # One key, two certificates.
    twin_key = make_key("rsa2048", os.path.join(d, "twina.key"))
    issue("twina", root, root_key, key=twin_key)
    issue("twinb", root, root_key, key=twin_key)
    shutil.copyfile(os.path.join(d, "twina.key"), os.path.join(d, "twinb.key"))
    # A CA key rollover.
    roll_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Roll Root")])
    old_key = make_key("rsa2048", os.path.join(d, "rollroot.key"))
    rollroot, _ = issue("rollroot", None, old_key, key=old_key, ca=True, subject=roll_name,
                        start=-2, end=30)
    rollover, new_key = issue("rollover", rollroot, old_key, ca=True, subject=roll_name)
    issue("rolled", rollover, new_key)
    crl("rollold.crl", roll_name, old_key, age_minutes=60)
    crl("rollnew.crl", roll_name, new_key, age_minutes=30)
    bundle("roll_both.pem", "rollroot.pem", "rollold.crl", "rollnew.crl")
    bundle("roll_old.pem", "rollroot.pem", "rollold.crl")
    bundle("roll_new.pem", "rollroot.pem", "rollnew.crl")
    # The same rollover with lists only at a distribution point that goes
    # down: then the CRL cache holds each key's list.
    cover, _ = issue("rollcover", rollroot, old_key, key=new_key, ca=True, subject=roll_name,
                     dp="rollcold.crl", dp_port=roll_port)
    issue("rollcold", rollroot, old_key, dp="rollcold.crl", dp_port=roll_port)
    crevoked, _ = issue("rollcrevoked", rollroot, old_key, dp="rollcold.crl", dp_port=roll_port)
    issue("rollcnew", cover, new_key, dp="rollcnew.crl", dp_port=roll_port)
    cnrevoked, _ = issue("rollcnrevoked", cover, new_key, dp="rollcnew.crl", dp_port=roll_port)
    roll_www = os.path.join(d, "rolldp", "www")
    os.makedirs(roll_www, exist_ok=True)
    for c, name in ((crl("rollcold.crl", roll_name, old_key, age_minutes=60, revoked=[crevoked]),
                     "rollcold.crl"),
                    (crl("rollcnew.crl", roll_name, new_key, age_minutes=30,
                         revoked=[cnrevoked]), "rollcnew.crl")):
        open(os.path.join(roll_www, name), "wb").write(c.public_bytes(serialization.Encoding.DER))
    # Signers trusted as they are.
    bundle("direct_revoked.pem", "trust.pem", "revoked.pem")
    bundle("direct_good.pem", "trust.pem", "good.pem")


# ------------------------------------------------------------ freshness


def der_children(whole):
    """The elements inside one DER element (a SEQUENCE's fields)."""
    def head(at):
        n, at = whole[at + 1], at + 2
        if n & 0x80:
            size = n & 0x7F
            n, at = int.from_bytes(whole[at:at + size], "big"), at + size
        return at, n
    at, n = head(0)
    out, end = [], at + n
    while at < end:
        body, size = head(at)
        out.append(whole[at:body + size])
        at = body + size
    return out


def write_crl(path, issuer_name, key, this_update, next_update, entries=()):
    """A CRL of issuer_name signed by key; next_update None leaves the
    field out. entries: (certificate, revocation date, invalidity date or
    None), each with reason keyCompromise. Written as PEM; the DER is
    returned."""
    isk = key_id(key)
    b = (x509.CertificateRevocationListBuilder().issuer_name(issuer_name)
         .last_update(this_update).next_update(next_update or this_update)
         .add_extension(x509.AuthorityKeyIdentifier.from_issuer_subject_key_identifier(isk),
                        False)
         .add_extension(x509.CRLNumber(int(this_update.timestamp())), False))
    for cert, revoked, invalid in entries:
        e = (x509.RevokedCertificateBuilder().serial_number(cert.serial_number)
             .revocation_date(revoked)
             .add_extension(x509.CRLReason(x509.ReasonFlags.key_compromise), False))
        if invalid:
            e = e.add_extension(x509.InvalidityDate(invalid.replace(tzinfo=None)), False)
        b = b.add_revoked_certificate(e.build())
    der = b.sign(builder_key(key), hashes.SHA256()).public_bytes(serialization.Encoding.DER)
    if next_update is None:
        # The library always writes nextUpdate: the list is signed anew
        # without it (version, signature, issuer, thisUpdate, nextUpdate...).
        fields = der_children(der_children(der)[0])
        del fields[4]
        der = resign(der, key, seq(*fields))
    elif isinstance(key, UnitExponentKey):
        der = resign(der, key)
    with open(path, "wb") as f:
        f.write(b"-----BEGIN X509 CRL-----\n" + base64.encodebytes(der) +
                b"-----END X509 CRL-----\n")
    return der


def write_ocsp(path, cert, issuer, key, this_update, next_update, revoked=None, responder=None):
    """issuer's OCSP answer for cert, signed by key (issuer's own, or that of
    the delegated responder certificate given): good, or revoked at
    `revoked`; next_update None leaves the field out."""
    from cryptography.x509 import ocsp
    status = ocsp.OCSPCertStatus.REVOKED if revoked else ocsp.OCSPCertStatus.GOOD
    stand_in = isinstance(key, UnitExponentKey)
    real_responder = responder
    if stand_in:
        # The builder wants the responder's key to match the signing key:
        # the placeholder's certificate until the answer is signed anew.
        responder = placeholder_cert()
    answer = (ocsp.OCSPResponseBuilder()
              .add_response(cert=cert, issuer=issuer, algorithm=hashes.SHA1(),
                            cert_status=status, this_update=this_update,
                            next_update=next_update, revocation_time=revoked,
                            revocation_reason=x509.ReasonFlags.key_compromise if revoked
                            else None)
              .responder_id(ocsp.OCSPResponderEncoding.HASH, responder or issuer))
    if responder:
        answer = answer.certificates([responder])
    der = answer.sign(builder_key(key), hashes.SHA256()).public_bytes(serialization.Encoding.DER)
    if stand_in:
        # OCSPResponse { status, [0] { type, OCTET STRING { BasicOCSPResponse } } };
        # BasicOCSPResponse { tbsResponseData { responderID, ... }, algorithm,
        # signature, [0] certs }: the real responder's key hash and
        # certificate go in, and the real key signs.
        status, wrapped = der_children(der)
        kind, basic = der_children(der_children(wrapped)[0])
        basic = der_children(basic)[0]
        fields = der_children(basic)
        tbs = der_children(fields[0])
        tbs[0] = tlv(0xA2, octets(hashlib.sha1(key.public_der()).digest()))
        fields[0] = seq(*tbs)
        fields[3] = tlv(0xA0, seq(real_responder.public_bytes(serialization.Encoding.DER)))
        der = seq(status, tlv(0xA0, seq(kind, octets(resign(seq(*fields), key)))))
    open(path, "wb").write(der)


def make_fresh(d, point_port, ocsp_port):
    """After make_store: the cases of the freshness rule, of the sources
    read before "good", of invalidityDate and of keys that cannot sign; all
    under the root, the signers valid from 45 hours back (the root from 48)
    so that a token may prove a time before now.
      frocsp (no responder, no point): the root's "good" answers
        fr_ocsp_stale.der (30 days old, no nextUpdate), fr_ocsp_fresh.der
        (an hour old, no nextUpdate), fr_ocsp_window.der (from 47 to 40
        hours back); fr_tsa_fresh.der, the root's "good" for tsa (an hour
        old, no nextUpdate).
      frcrl (no point): the root's lists without nextUpdate, lists nobody:
        fr_stale.crl (30 days old), fr_fresh.crl (36 hours old); bundles
        fr_stale.pem, fr_fresh.pem (root and that list).
      frdp, frdp2: their points serve frdp.crl (10 minutes old, lists frdp)
        and frdp2.crl (3 hours old, lists nobody); fr_clean.crl (20
        minutes old, lists nobody) is the list the file carries.
      frrevoked (names the responder, which says revoked an hour ago):
        fr_ocsp_revgood.der, the root's "good" for it, 30 minutes old.
      frinval, frinval2 on fr_inval.crl (an hour old): revoked 20 hours
        back, the key compromised from 40 (frinval) or 25 (frinval2) hours
        back.
      e1, e3: signers with RSA public exponent 1 and 3; tsae1, tsae3: the
        same as time-stamping authorities; e1ca, e3ca: the same as CAs, each
        issuing e1leaf, e3leaf, with its list e1ca.crl, e3ca.crl (lists
        nobody) in the bundle e1ca_trust.pem, e3ca_trust.pem (trust.pem and
        the list);
        e1resp, e3resp: the same as the root's delegated responders, their
        "good" for frocsp fr_e1resp.der, fr_e3resp.der (an hour old)."""
    root_key = load_key(os.path.join(d, "root.key"))
    root = x509.load_pem_x509_certificate(open(os.path.join(d, "root.pem"), "rb").read())
    serial = [0x3000]
    ocsp_url = "http://127.0.0.1:%d/" % ocsp_port
    hours = lambda h: NOW + datetime.timedelta(hours=h)

    def issue(name, **options):
        options.setdefault("start", -45 / 24)
        return issue_cert(d, serial, ocsp_url, point_port, name, root, root_key, **options)

    def at(name):
        return os.path.join(d, name)

    def bundle(name, *parts):
        with open(at(name), "wb") as f:
            for part in parts:
                f.write(open(at(part), "rb").read())

    frocsp, _ = issue("frocsp")
    write_ocsp(at("fr_ocsp_stale.der"), frocsp, root, root_key, hours(-30 * 24), None)
    write_ocsp(at("fr_ocsp_fresh.der"), frocsp, root, root_key, hours(-1), None)
    write_ocsp(at("fr_ocsp_window.der"), frocsp, root, root_key, hours(-47), hours(-40))
    tsa = x509.load_pem_x509_certificate(open(at("tsa.pem"), "rb").read())
    write_ocsp(at("fr_tsa_fresh.der"), tsa, root, root_key, hours(-1), None)
    issue("frcrl")
    write_crl(at("fr_stale.crl"), root.subject, root_key, hours(-30 * 24), None)
    write_crl(at("fr_fresh.crl"), root.subject, root_key, hours(-36), None)
    bundle("fr_stale.pem", "root.pem", "fr_stale.crl")
    bundle("fr_fresh.pem", "root.pem", "fr_fresh.crl")
    www = at("frdp/www")
    os.makedirs(www, exist_ok=True)
    frdp, _ = issue("frdp", dp="frdp.crl")
    issue("frdp2", dp="frdp2.crl")
    for name, age, entries in (("frdp.crl", -1 / 6, [(frdp, hours(-2), None)]),
                               ("frdp2.crl", -3, [])):
        der = write_crl(at(name), root.subject, root_key, hours(age), hours(7 * 24), entries)
        open(os.path.join(www, name), "wb").write(der)
    write_crl(at("fr_clean.crl"), root.subject, root_key, hours(-1 / 3), hours(7 * 24))
    frrevoked, _ = issue("frrevoked", aia=True)
    with open(at("ocsp/index.txt"), "a") as index:
        index.write(index_line(frrevoked, True))
    write_ocsp(at("fr_ocsp_revgood.der"), frrevoked, root, root_key, hours(-0.5), hours(7 * 24))
    frinval, _ = issue("frinval")
    frinval2, _ = issue("frinval2")
    write_crl(at("fr_inval.crl"), root.subject, root_key, hours(-1), hours(7 * 24),
              [(frinval, hours(-20), hours(-40)), (frinval2, hours(-20), hours(-25))])
    for e in ("1", "3"):
        issue("e" + e, kind="rsa_e" + e)
        issue("tsae" + e, kind="rsa_e" + e, ku=usage(digital_signature=True),
              eku=[TIME_STAMPING], start=-40, end=60)
        ca, ca_key = issue("e%sca" % e, kind="rsa_e" + e, ca=True)
        issue_cert(d, serial, ocsp_url, point_port, "e%sleaf" % e, ca, ca_key)
        write_crl(at("e%sca.crl" % e), ca.subject, ca_key, hours(-1), hours(7 * 24))
        bundle("e%sca_trust.pem" % e, "trust.pem", "e%sca.crl" % e)
        responder, responder_key = issue("e%sresp" % e, kind="rsa_e" + e,
                                         eku=[ExtendedKeyUsageOID.OCSP_SIGNING])
        write_ocsp(at("fr_e%sresp.der" % e), frocsp, root, responder_key, hours(-1), None,
                   responder=responder)


# ------------------------------------------------------------ signed data


class Signer:
    """ess: "v1" or "v2", an ESS signing-certificate attribute naming
    ess_name's certificate (the signer's by default); extra: more
    certificates of the signed data; crls, ocsps: files of an
    adbe-revocationInfoArchival attribute ("garbage": a SEQUENCE that is
    neither); swap_to: signer identifier and
    certificate replaced by that certificate's after signing (same key)."""

    def __init__(self, who, digest="sha256", attrs="full", sid="issuer", pss=False,
                 broken=False, ess=None, ess_name=None, extra=(), crls=(), ocsps=(),
                 swap_to=None):
        self.who, self.digest, self.attrs, self.sid = who, digest, attrs, sid
        self.pss, self.broken = pss, broken
        self.ess, self.ess_name, self.extra = ess, ess_name or who, list(extra)
        self.crls, self.ocsps, self.swap_to = list(crls), list(ocsps), swap_to


# Every case of the table: its signers, in order (None: not CMS at all).
CASES = {
    "good": [Signer("good")],
    "rsa2048": [Signer("good")],
    "ct_missing": [Signer("good", attrs="noct")],
    "ct_tstinfo": [Signer("good", attrs="tstinfo")],
    "md5": [Signer("good", digest="md5")],
    "sha1": [Signer("good", digest="sha1")],
    "noattrs": [Signer("good", attrs="none")],
    "pss": [Signer("good", pss=True)],
    "ski": [Signer("good", sid="ski")],
    "two_good_good": [Signer("good"), Signer("nonrep")],
    "two_good_bad": [Signer("good"), Signer("nonrep", broken=True)],
    "two_bad_good": [Signer("good", broken=True), Signer("nonrep")],
    "empty": [],
    "not_cms": None,
    # The store rules of every chain (make_store).
    "nopolicy": [Signer("nopolicy", extra=["polca"])],
    "withpolicy": [Signer("withpolicy", extra=["polca"])],
    "ess1": [Signer("good", ess="v1")],
    "ess1_other": [Signer("good", ess="v1", ess_name="nonrep")],
    "ess2": [Signer("good", ess="v2")],
    "ess2_other": [Signer("good", ess="v2", ess_name="nonrep")],
    "ess_twina": [Signer("twina", ess="v2")],
    "ess_swap": [Signer("twina", ess="v2", swap_to="twinb")],
    "future": [Signer("future")],
    "expired": [Signer("expired")],
    "ar_crl_revoked": [Signer("arcrl", crls=["arold.crl"])],
    "ar_crl_good": [Signer("arcrl", crls=["arnew.crl"])],
    "ar_crl_expired": [Signer("arcrl", crls=["arexpired.crl"])],
    "ar_ocsp_revoked": [Signer("arocsp", ocsps=["ocsp_revoked.der"])],
    "ar_ocsp_good": [Signer("arocsp", ocsps=["ocsp_good.der"])],
    "ar_garbage": [Signer("arcrl", crls=["garbage"], ocsps=["garbage"])],
    "arocsp": [Signer("arocsp")],
    "rolled": [Signer("rolled", extra=["rollover"])],
    "rollcold": [Signer("rollcold")],
    "rollcrevoked": [Signer("rollcrevoked")],
    "rollcnew": [Signer("rollcnew", extra=["rollcover"])],
    "rollcnrevoked": [Signer("rollcnrevoked", extra=["rollcover"])],
    # Freshness, sources and keys (make_fresh).
    "fr_ocsp_stale": [Signer("frocsp", ocsps=["fr_ocsp_stale.der"])],
    "fr_ocsp_fresh": [Signer("frocsp", ocsps=["fr_ocsp_fresh.der"])],
    "fr_ocsp_window": [Signer("frocsp", ocsps=["fr_ocsp_window.der", "fr_tsa_fresh.der"])],
    "fr_crl_stale": [Signer("frcrl", crls=["fr_stale.crl"], ocsps=["fr_tsa_fresh.der"])],
    "fr_crl_fresh": [Signer("frcrl", crls=["fr_fresh.crl"])],
    "fr_dp_revoked": [Signer("frdp", crls=["fr_clean.crl"])],
    "fr_dp_older": [Signer("frdp2", crls=["fr_clean.crl"])],
    "fr_ocsp_revgood": [Signer("frrevoked", ocsps=["fr_ocsp_revgood.der"])],
    "fr_inval": [Signer("frinval", crls=["fr_inval.crl"])],
    "fr_inval_later": [Signer("frinval2", crls=["fr_inval.crl"])],
    "fr_sd_stale": [Signer("frcrl")],
    "fr_sd_fresh": [Signer("frcrl")],
    "frocsp": [Signer("frocsp")],
    "frcrl": [Signer("frcrl")],
    "e1leaf": [Signer("e1leaf", ess="v2", extra=["e1ca"])],
    "e3leaf": [Signer("e3leaf", ess="v2", extra=["e3ca"])],
    "fr_e1resp": [Signer("frocsp", ocsps=["fr_e1resp.der"])],
    "fr_e3resp": [Signer("frocsp", ocsps=["fr_e3resp.der"])],
    "e1": [Signer("e1", ess="v2")],
    "e3": [Signer("e3", ess="v2")],
}
for _name in SIGNERS:
    CASES.setdefault(_name, [Signer(_name)])


# Cases whose SignedData carries CRLs of its own (crls [1]).
SIGNED_DATA_CRLS = {"fr_sd_stale": ["fr_stale.crl"], "fr_sd_fresh": ["fr_fresh.crl"]}


def signer_info(d, s, content):
    cert = x509.load_pem_x509_certificate(open(os.path.join(d, s.who + ".pem"), "rb").read())
    key = load_key(os.path.join(d, s.who + ".key"))
    h = HASHES[s.digest]
    attrs = []
    if s.attrs in ("full", "tstinfo"):
        attrs.append(seq(oid(ATTR_CONTENT_TYPE),
                         set_of([oid(ID_DATA if s.attrs == "full" else ID_TSTINFO)])))
    if s.attrs != "none":
        attrs.append(seq(oid(ATTR_DIGEST), set_of([octets(hashlib.new(s.digest, content).digest())])))
    if s.ess:
        named = open(os.path.join(d, s.ess_name + ".pem"), "rb").read()
        named = x509.load_pem_x509_certificate(named).public_bytes(serialization.Encoding.DER)
        # SigningCertificate(V2) { certs SEQUENCE OF ESSCertID(v2) { certHash } }; v2's
        # hash algorithm is the default, SHA-256.
        h_ess = hashlib.sha1(named) if s.ess == "v1" else hashlib.sha256(named)
        attrs.append(seq(oid(ATTR_ESS[s.ess]), set_of([seq(seq(seq(octets(h_ess.digest()))))])))
    if s.crls or s.ocsps:
        def ders(names, pem_crl):
            out = []
            for n in names:
                if n == "garbage":
                    # A SEQUENCE that is neither a CRL nor an OCSP response.
                    out.append(seq(integer(1)))
                    continue
                raw = open(os.path.join(d, n), "rb").read()
                if pem_crl:
                    raw = x509.load_pem_x509_crl(raw).public_bytes(serialization.Encoding.DER)
                out.append(raw)
            return out
        body = b""
        if s.crls:
            body += tlv(0xA0, seq(*ders(s.crls, True)))
        if s.ocsps:
            body += tlv(0xA1, seq(*ders(s.ocsps, False)))
        attrs.append(seq(oid(ATTR_ARCHIVAL), set_of([seq(body)])))
    to_sign = set_of(attrs) if s.attrs != "none" else content
    if isinstance(key, ec.EllipticCurvePrivateKey):
        signature = key.sign(to_sign, ec.ECDSA(h()))
        sig_alg = alg("1.2.840.10045.4.3.2", None)
    elif s.pss:
        signature = key.sign(to_sign, padding.PSS(mgf=padding.MGF1(h()), salt_length=32), h())
        sig_alg = alg("1.2.840.113549.1.1.10", seq(
            tlv(0xA0, alg(DIGESTS[s.digest])),
            tlv(0xA1, alg("1.2.840.113549.1.1.8", alg(DIGESTS[s.digest]))),
            tlv(0xA2, integer(32))))
    else:
        signature = key.sign(to_sign, padding.PKCS1v15(), h())
        sig_alg = alg("1.2.840.113549.1.1.1")
    if s.broken:
        signature = signature[:-1] + bytes([signature[-1] ^ 1])
    if s.swap_to:
        cert = x509.load_pem_x509_certificate(
            open(os.path.join(d, s.swap_to + ".pem"), "rb").read())
    if s.sid == "ski":
        ident = cert.extensions.get_extension_for_class(x509.SubjectKeyIdentifier).value.digest
        version, sid = 3, tlv(0x80, ident)
    else:
        version, sid = 1, seq(cert.issuer.public_bytes(), integer(cert.serial_number))
    body = integer(version) + sid + alg(DIGESTS[s.digest])
    if s.attrs != "none":
        body += set_of(attrs, 0xA0)
    body += sig_alg + octets(signature)
    return seq(body), cert.public_bytes(serialization.Encoding.DER), alg(DIGESTS[s.digest])


# Cases openssl itself signs: RSASSA-PSS, and the signer named by its
# subject key identifier.
OPENSSL_CASES = {"openssl_pss": ["-keyopt", "rsa_padding_mode:pss"], "openssl_keyid": ["-keyid"]}


def signed_data(d, case, content):
    if case in OPENSSL_CASES:
        data = os.path.join(d, "cases", case + ".in")
        open(data, "wb").write(content)
        return subprocess.run(
            ["openssl", "cms", "-sign", "-binary", "-md", "sha256", "-in", data, "-outform", "DER",
             "-signer", os.path.join(d, "good.pem"), "-inkey", os.path.join(d, "good.key")] +
            OPENSSL_CASES[case], check=True, stdout=subprocess.PIPE).stdout
    signers = CASES[case]
    if signers is None:
        return b"not a signature at all\n"
    infos, certs, algs = [], [], []
    for s in signers:
        info, cert, digest = signer_info(d, s, content)
        infos.append(info)
        for c in [cert] + [x509.load_pem_x509_certificate(
                open(os.path.join(d, e + ".pem"), "rb").read()).public_bytes(
                    serialization.Encoding.DER) for e in s.extra]:
            if c not in certs:
                certs.append(c)
        if digest not in algs:
            algs.append(digest)
    version = 3 if any(s.sid == "ski" for s in signers) else 1
    crls = [x509.load_pem_x509_crl(open(os.path.join(d, n), "rb").read()).public_bytes(
        serialization.Encoding.DER) for n in SIGNED_DATA_CRLS.get(case, [])]
    body = (integer(version) + set_of(algs) + seq(oid(ID_DATA)) +
            (tlv(0xA0, b"".join(certs)) if certs else b"") +
            (tlv(0xA1, b"".join(crls)) if crls else b"") + tlv(0x31, b"".join(infos)))
    return seq(oid(ID_SIGNED), tlv(0xA0, seq(body)))


# ------------------------------------------------------------ the CRL server


def serve(d):
    www = os.path.join(d, "www")
    log = os.path.join(d, "www.log")

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=www, **k)

        def log_message(self, fmt, *args):
            with open(log, "a") as f:
                f.write(self.path + "\n")

    socketserver.TCPServer.allow_reuse_address = True
    with socketserver.TCPServer(("127.0.0.1", 0), Handler) as server:
        print("PORT %d" % server.server_address[1], flush=True)
        server.serve_forever()


def main(argv):
    if argv[1] == "serve":
        os.makedirs(os.path.join(argv[2], "www"), exist_ok=True)
        serve(argv[2])
    elif argv[1] == "pki":
        make_pki(argv[2], int(argv[3]))
    elif argv[1] == "store":
        make_store(argv[2], int(argv[3]), int(argv[4]), int(argv[5]))
    elif argv[1] == "fresh":
        make_fresh(argv[2], int(argv[3]), int(argv[4]))
    elif argv[1] == "sign":
        d, case, signed, out = argv[2:6]
        content = open(signed, "rb").read()
        der = signed_data(d, case, content)
        open(out, "wb").write(der)
        open(os.path.join(d, "cases", case + ".der"), "wb").write(der)
        shutil.copyfile(signed, os.path.join(d, "cases", case + ".bin"))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
