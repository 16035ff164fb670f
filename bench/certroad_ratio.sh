#!/bin/sh
# Times the certificate road beside openssl: a 2048-bit key and request
# (certroad --repeat beside openssl req -new -newkey rsa:2048 -nodes), a
# PKCS#12 file (certroad --pfx-repeat beside openssl pkcs12 -export), and
# users per minute through the stand-in authority and upload.
#   bench/certroad_ratio.sh build/release/tools/certroad/certroad [repeat]
set -eu
CR=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
N=${2:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
W=$(mktemp -d)
trap 'kill $SPID 2>/dev/null || true; rm -rf "$W"' EXIT
SPID=
cd "$W"
cat > user.json <<JSON
{"CID":"bench1","is_official":0,"CommonName":"Wang Wu","OrgName":"Org","OrgUnitName":"Unit",
 "CountryName":"CN","ProvinceName":"Beijing","LocalityName":"Beijing","EmailAddress":"w@example.com"}
JSON
now() { date +%s.%N; }
ratio() { python3 -c "print('%s: ours %.2f ms, openssl %.2f ms, ratio %.2f' % ('$1', $2, $3, $2 / $3))"; }

out=$("$CR" --size 10 --repeat "$N" --pfx-repeat "$N" user.json 2>&1 >/dev/null)
ours_req=$(echo "$out" | sed -n 's/request_ms_each=//p')
ours_pfx=$(echo "$out" | sed -n 's/pfx_ms_each=//p')
t0=$(now)
i=0; while [ $i -lt "$N" ]; do
  openssl req -new -newkey rsa:2048 -nodes -keyout /dev/null -subj "/CN=Wang Wu/O=Org" -out /dev/null 2>/dev/null
  i=$((i + 1)); done
t1=$(now)
ratio "key and request" "$ours_req" "$(python3 -c "print(($t1 - $t0) * 1000 / $N)")"
openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem -subj /CN=bench -days 1 2>/dev/null
t0=$(now)
i=0; while [ $i -lt "$N" ]; do
  openssl pkcs12 -export -in c.pem -inkey k.pem -passout pass:bench-pass -out /dev/null
  i=$((i + 1)); done
t1=$(now)
rm -f k.pem
ratio "PKCS#12" "$ours_pfx" "$(python3 -c "print(($t1 - $t0) * 1000 / $N)")"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key \
  -out ca.pem -subj "/CN=Bench CA" -days 2 -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign 2>/dev/null
cat > script.json <<JSON
{"routes": {"/apply": {"ca": {"cert": "$W/ca.pem", "key": "$W/ca.key", "days": 2}},
            "/up": {"json": {"status": "success"}}}}
JSON
python3 "$ROOT/tests/reader/framework/network/zaz_stand_in.py" script.json log.jsonl > port.txt 2>&1 &
SPID=$!
i=0; while ! grep -q PORT port.txt && [ $i -lt 50 ]; do sleep 0.2; i=$((i + 1)); done
PORT=$(sed -n 's/PORT //p' port.txt)
U=$((N / 2)); [ $U -ge 1 ] || U=1
t0=$(now)
i=0; while [ $i -lt $U ]; do
  "$CR" --size 10 --apply "http://127.0.0.1:$PORT/apply" --upload "http://127.0.0.1:$PORT/up" \
    user.json >/dev/null 2>&1
  i=$((i + 1)); done
t1=$(now)
python3 -c "print('users per minute (one certroad process each): %.1f' % ($U * 60 / ($t1 - $t0)))"
