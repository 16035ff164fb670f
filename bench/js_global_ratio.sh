#!/bin/sh
# The loop `for (i=0;i<1e6;i++){global.n=i; s+=global.n}` as a form script
# job on a document's `global` (jsbench: CPU seconds of the job) beside the
# same loop in node on a plain object (CPU seconds of the loop). Prints the
# smallest of each over the repeats and our ratio.
#
#   bench/js_global_ratio.sh path/to/jsbench [repeat]   (default 5)
set -e
JSBENCH=${1:?usage: js_global_ratio.sh path/to/jsbench [repeat]}
REPEAT=${2:-5}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
cat >"$OUT/global.js" <<'JS'
var s = 0; for (var i = 0; i < 1e6; i++) { global.n = i; s += global.n; } result = s;
JS
ours=""
theirs=""
for r in $(seq "$REPEAT"); do
  t=$("$JSBENCH" jobs 1 "$OUT/global.js" | awk '/^cpu/ {print $2}')
  ours="$ours$t
"
  t=$(node -e '
    var global = {}; var s = 0; var start = process.cpuUsage();
    for (var i = 0; i < 1e6; i++) { global.n = i; s += global.n; }
    var used = process.cpuUsage(start);
    if (s !== 499999500000) process.exit(1);
    console.log(((used.user + used.system) / 1e6).toFixed(6));')
  theirs="$theirs$t
"
done
a=$(printf "%s" "$ours" | sort -n | head -1)
b=$(printf "%s" "$theirs" | sort -n | head -1)
echo "ours $a s, node $b s, ratio $(echo "$a $b" | awk '{printf "%.1f", $1 / $2}')"
