#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the
# program's main job. Until the application shell exists, that job is the
# benchmark program over inputs it generates itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Release
exec "$root/build/release/bench/vx_bench" "$@"
