# CPU time of whole processes for the ratio scripts, which source this
# file (`. "$(dirname "$0")/cpu_time.sh"`) and set OUT, their scratch
# folder, before they call it.

# Every figure comes from perf: without it there is nothing to measure.
if ! command -v perf >/dev/null 2>&1; then
  echo "error: perf is not installed (package linux-perf)" >&2
  exit 1
fi

# Prints the CPU seconds (user + system, perf task clock, ms precision) of
# the command and returns its exit status (perf's own when it could not
# run it: then nothing is printed). Its standard output goes to $CPU_STDOUT
# (default /dev/null).
cpu_run() {
  rm -f "$OUT/time"
  perf stat -x, -e task-clock -o "$OUT/time" "$@" >"${CPU_STDOUT:-/dev/null}" 2>/dev/null \
    </dev/null
  status=$?
  [ -s "$OUT/time" ] && awk -F, '/task-clock/ {printf "%.4f\n", $1 / 1000}' "$OUT/time"
  return $status
}

# The same, whatever the command's exit status.
cpu() { cpu_run "$@" || true; }

# The smallest of the numbers on standard input, one a line.
min() { sort -n | head -1; }

# The smaller of two numbers.
lesser() { echo "$1 $2" | awk '{print ($1 < $2) ? $1 : $2}'; }

# The median of the numbers on standard input, one a line.
median() {
  sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# "best B, median M": ours over theirs, the smallest times of each and
# their medians, from two files of one time a line.
ratios() {
  echo "$(min <"$1") $(min <"$2") $(median <"$1") $(median <"$2")" |
    awk '{printf "best %.2f, median %.2f", $1 / $2, $3 / $4}'
}
