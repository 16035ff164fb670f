#!/usr/bin/env bash
# Times zazcli beside curl on the same stand-in URLs: record uploads of 1,
# 10 and 50 MiB (curl -F) and a 50 MiB form-file fetch (curl -o). Prints
# the median of RUNS wall times for each and their ratio.
#   bench_zazcli.sh ZAZCLI [RUNS]
set -euo pipefail
zazcli=$1
runs=${2:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for size in 1 10 50; do
  head -c $((size * 1024 * 1024)) /dev/urandom > "$work/file$size.bin"
done
cat > "$work/script.json" <<JSON
{"routes": {
  "POST /zuq/api/v1/record": {"json": {"status": "success"}, "keep_body": false},
  "GET /zuq/api/v1/record_project_file": {"body_file": "$work/file50.bin"}}}
JSON
python3 "$root/tests/reader/framework/network/zaz_stand_in.py" "$work/script.json" "$work/log.jsonl" > "$work/port" &
server=$!
for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
base="http://127.0.0.1:$(awk '{print $2}' "$work/port")"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timed() {  # seconds of one run of the command
  local start end
  start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N)
  echo "$end - $start" | bc
}
query="token=t&project_id=p&record_json=%7B%7D"
report() {  # name ours curl
  printf '%-22s zazcli %.3f s  curl %.3f s  ratio %.2f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"
}
for size in 1 10 50; do
  ours=$(for _ in $(seq "$runs"); do timed "$zazcli" --allow-plain-http --upload-timeout 600000 \
    "$base" upload-record t p '{}' "$work/file$size.bin"; done | median)
  theirs=$(for _ in $(seq "$runs"); do timed curl -sf -o /dev/null \
    -F "tabrix_file=@$work/file$size.bin;type=application/octet-stream" \
    "$base/zuq/api/v1/record?$query"; done | median)
  report "upload $size MiB" "$ours" "$theirs"
done
ours=$(for _ in $(seq "$runs"); do timed "$zazcli" --allow-plain-http --timeout 600000 \
  --out "$work/out.bin" "$base" form-file t u p f; done | median)
cmp "$work/out.bin" "$work/file50.bin"
theirs=$(for _ in $(seq "$runs"); do timed curl -sf -o "$work/out2.bin" \
  "$base/zuq/api/v1/record_project_file?token=t&uid=u&project_id=p&file_id=f&file_type=certified_form&afid=f"; done | median)
cmp "$work/out2.bin" "$work/file50.bin"
report "fetch 50 MiB" "$ours" "$theirs"
