#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers) and
# runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Test
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
