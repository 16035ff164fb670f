#!/usr/bin/env bash
# Builds the fuzz entry points with clang's libFuzzer (and ASan/UBSan) in
# build/fuzz and runs one of them: fuzz.sh fuzz_<name> [libFuzzer options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
if [[ ! -f "$dir/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Test \
    -DVX_LIBFUZZER=ON -DVX_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link"
fi
cmake --build "$dir" -j "$(nproc)"
name=${1:?usage: fuzz.sh fuzz_<name> [options]}
shift
mkdir -p "$dir/corpus-$name"
exec "$dir/fuzz/$name" "$dir/corpus-$name" "$root/../shared/corpus/sample-files" "$@"
