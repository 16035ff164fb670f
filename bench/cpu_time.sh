# CPU time of whole processes for the ratio scripts, which source this
# file (`. "$(dirname "$0")/cpu_time.sh"`) and set OUT, their scratch
# folder, before they call it.

# Prints the CPU seconds (user + system, perf task clock, ms precision) of
# the command. Its standard output goes to $CPU_STDOUT (default /dev/null).
cpu() {
  perf stat -x, -e task-clock -o "$OUT/time" "$@" >"${CPU_STDOUT:-/dev/null}" 2>/dev/null || true
  awk -F, '/task-clock/ {printf "%.4f\n", $1 / 1000}' "$OUT/time"
}

# The smallest of the numbers on standard input, one a line.
min() { sort -n | head -1; }

# The smaller of two numbers.
lesser() { echo "$1 $2" | awk '{print ($1 < $2) ? $1 : $2}'; }
