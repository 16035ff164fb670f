#!/bin/sh
# Signed data over 10 MB: `vxsign` with a PKCS#12 seal beside `openssl cms
# -sign -binary`, and with a softhsm2 token seal beside `pkcs11-tool --sign
# -m SHA256-RSA-PKCS` (both hash the file and have an RSA-2048 key sign),
# interleaved so that load from other processes hits both alike. Prints
# the smallest CPU time (user + system, perf task clock) of each and our
# ratios, whole processes (ours loads Qt) and, for ours, the unlocking and
# signing alone as vxsign measures it.
#
#   bench/sign_ratio.sh path/to/vxsign [repeat]   (default 5)
set -e
VXSIGN=${1:?usage: sign_ratio.sh path/to/vxsign [repeat]}
REPEAT=${2:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/cpu_time.sh"
CPU_STDOUT="$OUT/stdout"  # vxsign prints its own signing time
cd "$OUT"
MODULE=/usr/lib/softhsm/libsofthsm2.so

head -c 10485760 /dev/urandom > data.bin
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -subj "/CN=Bench Signer" -days 3 \
  -out cert.pem 2>/dev/null
openssl x509 -in cert.pem -outform DER -out cert.der
openssl pkcs12 -export -in cert.pem -inkey key.pem -passout pass:bench -out seal.pfx
mkdir tokens
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' \
  "$OUT" > softhsm2.conf
export SOFTHSM2_CONF="$OUT/softhsm2.conf"
softhsm2-util --init-token --free --label Bench --pin 1234 --so-pin 5678 >/dev/null
pkcs11-tool --module $MODULE -l --pin 1234 -w key.pem -y privkey -d 01 -a Bench >/dev/null 2>&1
pkcs11-tool --module $MODULE -l --pin 1234 -w cert.der -y cert -d 01 -a Bench >/dev/null 2>&1

# Each must work, and its signature verify, before it is timed.
"$VXSIGN" pfx seal.pfx bench data.bin soft.der >/dev/null
"$VXSIGN" token $MODULE 1234 data.bin token.der >/dev/null
for sig in soft.der token.der; do
  openssl cms -verify -binary -inform DER -in $sig -content data.bin -noverify \
    -out /dev/null 2>/dev/null || { echo "vxsign's $sig does not verify" >&2; exit 1; }
done
openssl cms -sign -binary -md sha256 -in data.bin -signer cert.pem -inkey key.pem \
  -outform DER -out cms.der
pkcs11-tool --module $MODULE -l --pin 1234 --sign -m SHA256-RSA-PKCS -d 01 \
  -i data.bin -o p11.sig >/dev/null 2>&1 ||
  { echo "pkcs11-tool --sign failed" >&2; exit 1; }
openssl dgst -sha256 -verify key.pem -signature p11.sig data.bin >/dev/null 2>&1 ||
  openssl dgst -sha256 -prverify key.pem -signature p11.sig data.bin >/dev/null ||
  { echo "pkcs11-tool's signature does not verify" >&2; exit 1; }

: >soft; : >cms; : >token; : >p11; : >softin; : >tokenin
n=0
while [ $n -lt "$REPEAT" ]; do
  cpu "$VXSIGN" pfx seal.pfx bench data.bin soft.der >>soft
  awk '/^cpu / {print $2}' stdout >>softin
  cpu openssl cms -sign -binary -md sha256 -in data.bin -signer cert.pem -inkey key.pem \
    -outform DER -out cms.der >>cms
  cpu "$VXSIGN" token $MODULE 1234 data.bin token.der >>token
  awk '/^cpu / {print $2}' stdout >>tokenin
  cpu pkcs11-tool --module $MODULE -l --pin 1234 --sign -m SHA256-RSA-PKCS -d 01 \
    -i data.bin -o p11.sig >>p11
  n=$((n + 1))
done
soft=$(min <soft); cms=$(min <cms); token=$(min <token); p11=$(min <p11)
softin=$(min <softin); tokenin=$(min <tokenin)
awk -v a="$soft" -v b="$cms" -v c="$token" -v d="$p11" -v e="$softin" -v f="$tokenin" 'BEGIN {
  printf "PKCS#12 seal: vxsign %.4f s (signing alone %.4f s), openssl cms -sign %.4f s, ratio %.2f (%.2f)\n", a, e, b, a / b, e / b
  printf "token seal:   vxsign %.4f s (signing alone %.4f s), pkcs11-tool --sign %.4f s, ratio %.2f (%.2f)\n", c, f, d, c / d, f / d
}'
