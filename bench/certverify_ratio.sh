#!/bin/sh
# Chain verification with revocation from stored CRLs: `vxcertverify` over
# 1,000 leaves of a three-level chain (root, intermediate, leaf; both CRLs
# in the trusted bundle) beside one `openssl verify -crl_check` (and
# -crl_check_all, which checks as many CRLs as we do) over the same files,
# interleaved so that load from other processes hits both alike. Prints the
# smallest CPU time (user + system, perf task clock) of each and our ratio.
#
#   bench/certverify_ratio.sh path/to/vxcertverify [repeat]   (default 5)
set -e
VXCERTVERIFY=${1:?usage: certverify_ratio.sh path/to/vxcertverify [repeat]}
REPEAT=${2:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
cd "$OUT"

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
key root.key; key inter.key; key leaf.key
printf '[ v3_ca ]\nbasicConstraints = critical,CA:true\nkeyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n' > ext.cnf
openssl req -new -x509 -key root.key -subj "/CN=Bench Root" -days 30 -out root.pem \
  -addext "keyUsage = critical,keyCertSign,cRLSign"
openssl req -new -key inter.key -subj "/CN=Bench Inter" |
  openssl x509 -req -CA root.pem -CAkey root.key -set_serial 2 -days 30 \
    -extfile ext.cnf -extensions v3_ca -out inter.pem 2>/dev/null
for ca in root inter; do
  mkdir -p $ca.db; : > $ca.db/index.txt; echo 01 > $ca.db/crlnumber
  printf '[ ca ]\ndefault_ca = c\n[ c ]\ndatabase = %s.db/index.txt\ncrlnumber = %s.db/crlnumber\ndefault_md = sha256\ndefault_crl_days = 30\n' $ca $ca > $ca.cnf
  openssl ca -config $ca.cnf -gencrl -keyfile $ca.key -cert $ca.pem -out $ca.crl 2>/dev/null
done
cat root.pem root.crl inter.crl > bundle.pem
cat root.pem root.crl > trusted.pem
openssl req -new -key leaf.key -subj "/CN=Bench Leaf" -out leaf.csr
mkdir leaves
i=1
while [ $i -le 1000 ]; do
  openssl x509 -req -in leaf.csr -CA inter.pem -CAkey inter.key -set_serial $((1000 + i)) \
    -days 30 -out leaves/$i.pem 2>/dev/null
  i=$((i + 1))
done
"$VXCERTVERIFY" bundle.pem inter.pem leaves/*.pem >/dev/null ||
  { echo "vxcertverify did not find every leaf valid" >&2; exit 1; }
openssl verify -crl_check -CAfile bundle.pem -untrusted inter.pem leaves/*.pem >/dev/null ||
  { echo "openssl verify did not find every leaf valid" >&2; exit 1; }
: >ours; : >check; : >checkall
n=0
while [ $n -lt "$REPEAT" ]; do
  cpu "$VXCERTVERIFY" bundle.pem inter.pem leaves/*.pem >>ours
  cpu openssl verify -crl_check -CAfile bundle.pem -untrusted inter.pem leaves/*.pem >>check
  cpu openssl verify -crl_check_all -CAfile bundle.pem -untrusted inter.pem leaves/*.pem >>checkall
  n=$((n + 1))
done
ours=$(min <ours); check=$(min <check); all=$(min <checkall)
awk -v a="$ours" -v b="$check" -v c="$all" 'BEGIN {
  printf "1000 leaves: vxcertverify %.4f s, openssl verify -crl_check %.4f s (ratio %.2f), -crl_check_all %.4f s (ratio %.2f)\n", a, b, (b > 0 ? a / b : 0), c, (c > 0 ? a / c : 0)}'
