#!/usr/bin/env bash
# Runs the client, lumivo, as the browser shell against the tests' stand-in
# trial site: the page lists the eight page-facing objects, places the reader
# and opens the form (the sample case report form by default), a screenshot
# goes to build/release/out/shell.png, then the page closes the shell.
# Exit status 0 only when the page saw the objects and the form opened.
#
#   scripts/run_shell.sh [form.pdf]       (also: scripts/run.sh --shell ...)
#
# Without a display it says so and runs the same under xvfb-run -a. The
# browser gets --disable-gpu, and --no-sandbox when run as root (said when
# it happens); these are switches of this run, never the client's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
"$root/scripts/build.sh" Release lumivo lumivo_webchannel_js sampleform
bin="$root/build/release/tools/lumivo"
form="${1:-$root/build/release/sample/sample-crf.pdf}"
form=$(cd "$(dirname "$form")" && pwd)/$(basename "$form")
if [ ! -f "$form" ]; then
  echo "run_shell.sh: no such file: $form" >&2
  exit 1
fi
out="$root/build/release/out"
mkdir -p "$out"
demo=("/usr/bin/python3" "$root/tests/lumivo/shell/shell_harness.py" demo "$bin/lumivo"
      "$bin/lumivo_webchannel_js" "$form" "$out/shell.png")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${demo[@]}"
fi
echo "run_shell.sh: no display; running the shell under xvfb-run -a" >&2
exec xvfb-run -a -s "-screen 0 1600x1400x24" "${demo[@]}"
