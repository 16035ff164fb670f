#!/usr/bin/env bash
# Configures and builds one configuration: build.sh Release|Test [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-Release}
shift || true
case "$config" in
  Release) dir="$root/build/release" ;;
  Test) dir="$root/build/test" ;;
  *) echo "build.sh: unknown configuration '$config' (Release or Test)" >&2; exit 2 ;;
esac
jobs=$(nproc)
# Extra configuration options, e.g. VX_CMAKE_ARGS=-DVX_WERROR=ON.
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" ${VX_CMAKE_ARGS:-}
elif [[ -n "${VX_CMAKE_ARGS:-}" ]]; then
  cmake "$dir" ${VX_CMAKE_ARGS}
fi
cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
