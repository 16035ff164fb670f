#!/bin/sh
# Makes the sample seal the reader window finds in its seal folder, so that
# a new user can sign the sample form: a root certificate of its own, a
# signer issued by it, the signer's certificate (<name>.cer, PEM) and its
# key with the chain in PKCS#12 (<name>.pfx), the root to trust when
# checking followed by its revocation list (sample-root.pem) and the PKCS#12
# password (password.txt, owner-only), new on every build of the seal.
#
#   make_sample_seal.sh OUTPUT-FOLDER
set -eu
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
umask 077
openssl rand -hex 8 >password.txt
cat >ext.cnf <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = unused
[root]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature, nonRepudiation
extendedKeyUsage = emailProtection
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 3650 \
  -subj "/O=Lumivo sample/CN=Lumivo Sample Root" -sha256 -config ext.cnf -extensions root
openssl req -new -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/O=Lumivo sample/CN=Sample Investigator" -config ext.cnf
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 1825 \
  -sha256 -extfile ext.cnf -extensions signer -out signer.pem
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem \
  -name "Sample Investigator" -passout file:password.txt -out signer.pfx
# The root's list of revoked certificates (none), good for ten years, goes
# with it: the reader calls a signature valid only when it knows the signer
# is not revoked, and the sample root has no responder to ask.
cat >ca.cnf <<'CNF'
[ca]
default_ca = sample
[sample]
database = index.txt
crlnumber = crlnumber
default_md = sha256
default_crl_days = 3650
CNF
: >index.txt
echo 01 >crlnumber
openssl ca -gencrl -config ca.cnf -keyfile root.key -cert root.pem -out root-crl.pem
cp signer.pem "$out/sample-seal.cer"
cp signer.pfx "$out/sample-seal.pfx"
cat root.pem root-crl.pem >"$out/sample-root.pem"
cp password.txt "$out/password.txt"
chmod 644 "$out/sample-seal.cer" "$out/sample-root.pem"
chmod 600 "$out/sample-seal.pfx" "$out/password.txt"
