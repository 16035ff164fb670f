#!/usr/bin/env bash
# Builds the fuzz entry points (and only them, with the libraries they need)
# with clang's libFuzzer and ASan/UBSan in build/fuzz, then runs one of them:
#   fuzz.sh [-j jobs] fuzz_<name> [libFuzzer options]
#   fuzz.sh [-j jobs] --build-only
# The build uses VX_FUZZ_JOBS cores (or -j), 3 by default. A target starts
# from its own seeds (fuzz/seeds/<target>) and dictionary
# (fuzz/dict/<target>.dict) where it has them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
jobs=${VX_FUZZ_JOBS:-3}
if [[ "${1:-}" == "-j" ]]; then
  jobs=${2:?usage: fuzz.sh [-j jobs] fuzz_<name> [options]}
  shift 2
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Test \
  -DVX_LIBFUZZER=ON -DVX_BUILD_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  >/dev/null
cmake --build "$dir" -j "$jobs" --target vx_fuzz
name=${1:?usage: fuzz.sh [-j jobs] fuzz_<name> [options]}
[[ "$name" == "--build-only" ]] && exit 0
shift
mkdir -p "$dir/corpus-$name"
seeds=()
if [[ "$name" == "fuzz_render" ]]; then
  # The hostile pages of the render tests join the corpus as seeds.
  "$dir/fuzz/hostile_seeds" "$dir/fuzz/seeds-render"
  seeds=("$dir/fuzz/seeds-render")
elif [[ "$name" == "fuzz_sigcheck" || "$name" == "fuzz_parser" ]]; then
  # Signed files with updates of every cross-reference form.
  "$dir/fuzz/signed_seeds" "$dir/fuzz/seeds-signed"
  seeds=("$dir/fuzz/seeds-signed")
fi
# The target's own seeds and dictionary, where it has them.
[[ -d "$root/fuzz/seeds/$name" ]] && seeds+=("$root/fuzz/seeds/$name")
options=()
[[ -f "$root/fuzz/dict/$name.dict" ]] && options+=("-dict=$root/fuzz/dict/$name.dict")
exec "$dir/fuzz/$name" "${options[@]}" "$dir/corpus-$name" "$root/../shared/corpus/sample-files" \
  "${seeds[@]}" "$@"
