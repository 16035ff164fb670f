#!/usr/bin/env bash
# Configures and builds one configuration: build.sh Release|Test|TSan [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-Release}
shift || true
case "$config" in
  Release) dir="$root/build/release" ;;
  Test) dir="$root/build/test" ;;
  TSan) dir="$root/build/tsan" ;;
  *) echo "build.sh: unknown configuration '$config' (Release, Test or TSan)" >&2; exit 2 ;;
esac
# The thread tests need neither the benchmark nor the fuzz programs, and
# the sanitizer build has no use for the benchmark (timed in Release, where
# a test starts it).
extra=""
[[ "$config" == TSan ]] && extra="-DVX_BUILD_BENCH=OFF -DVX_BUILD_FUZZ=OFF"
[[ "$config" == Test ]] && extra="-DVX_BUILD_BENCH=OFF"
# The sanitizer configurations build with clang, which compiles them in half
# of GCC's time (the test programs in under a half: their objects are
# mostly instrumented template code); Release, the build users run, keeps
# GCC. CI so builds every file with both compilers and their warnings.
compiler=""
if [[ "$config" != Release ]]; then
  compiler="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
  # A folder configured for another compiler is configured afresh.
  if [[ -f "$dir/CMakeCache.txt" ]] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
    echo "build.sh: $dir was configured for another compiler: configuring it again" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja"
  fi
fi
# Precompiled headers with the compiler cache: it may take a header's
# macros and times from the precompiled one (what CMake's use of them needs).
# The three configurations' objects and precompiled headers take about
# 3.5 GB of cache; beside the objects of earlier versions, ccache's default
# of 5 GB evicts entries the next build needs.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-24G}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# The cache keys an object by the headers the compiler read (its -MD list)
# rather than by a preprocessed copy: on a miss, preprocessing first took a
# fifth of a compile.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
# A precompiled header is hashed by the checksum written beside it where
# there is one (clang's, cmake/ccache-launch.sh).
export CCACHE_PCH_EXTSUM=${CCACHE_PCH_EXTSUM:-1}
# VX_JOBS limits the parallel compile jobs (default: every core).
jobs=${VX_JOBS:-$(nproc)}
# Extra configuration options, e.g. VX_CMAKE_ARGS=-DVX_WERROR=ON.
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" $compiler $extra \
    ${VX_CMAKE_ARGS:-}
elif [[ -n "${VX_CMAKE_ARGS:-}" ]]; then
  cmake "$dir" ${VX_CMAKE_ARGS}
fi
cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
