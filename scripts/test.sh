#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers) and
# runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The structure first: layers include and link only downwards (and the check
# itself still catches an upward include), and every file is in the format.
python3 "$root/scripts/check-layers.py"
python3 "$root/scripts/check-layers.py" --self-test
"$root/scripts/check-format.sh"
# CI builds with warnings as errors.
if [[ -n "${CI:-}" ]]; then
  export VX_CMAKE_ARGS="-DVX_WERROR=ON ${VX_CMAKE_ARGS:-}"
fi
"$root/scripts/build.sh" Test
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
