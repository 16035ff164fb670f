#!/usr/bin/env bash
# Runs the graphics tests of the render device and the image renderer under
# valgrind's memcheck, in an optimised build without sanitizers (valgrind
# cannot run sanitized binaries). Not part of CI: it takes minutes.
#   scripts/valgrind-graphics.sh [gtest filter]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-'RenderDevice*:RenderDeviceDIBits*:SpanRenderer*:DeviceText*:ImageRenderer*:Region*'}
build="$root/build/rel"
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed (apt-get install valgrind)" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g" -DCMAKE_C_FLAGS_RELEASE="-O2 -g" -DVX_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j2 --target test_graphics
cd "$build"
exec valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --track-origins=yes --error-exitcode=99 \
  --suppressions="$root/scripts/valgrind-graphics.supp" \
  tests/test_graphics --gtest_filter="$filter"
