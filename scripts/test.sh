#!/usr/bin/env bash
# Installs what is missing, then builds and tests three configurations:
# Test (AddressSanitizer and UndefinedBehaviorSanitizer, every test),
# Release (the same tests without sanitizers: freed memory is reused at
# once there, as on users' machines) and TSan (ThreadSanitizer, the tests
# that start threads). Arguments go to every ctest run. Each configuration
# after the first is built while the one before it is tested.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
"$root/scripts/install-deps.sh"
echo "test.sh: installing took $((SECONDS - start)) s"
# The structure first: layers include and link only downwards (and the check
# itself still catches an upward include), and every file is in the format.
python3 "$root/scripts/check-layers.py"
python3 "$root/scripts/check-layers.py" --self-test
# The reader framework's areas: their include graph, which has no cycle.
python3 "$root/scripts/check-layers.py" --graph
"$root/scripts/check-format.sh"
# CI builds with warnings as errors.
if [[ -n "${CI:-}" ]]; then
  export VX_CMAKE_ARGS="-DVX_WERROR=ON ${VX_CMAKE_ARGS:-}"
fi
# Compiler cache hits for any clone: paths relative to the clone, and the
# build folder left out of the key.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The tests start python3 a few thousand times a configuration. The ones
# CTest starts run Debian's (/usr/bin/python3, whose packages packages.txt
# lists); the ones the test programs start take python3 from PATH, where a
# version manager's shim may come first (pyenv's runs bash and several of
# its own scripts at every start: 0.12 s against 0.013 s). They all get
# Debian's interpreter, straight.
if [[ -x /usr/bin/python3 && "$(command -v python3)" != /usr/bin/python3 ]]; then
  mkdir -p "$root/build/python"
  ln -sfn /usr/bin/python3 "$root/build/python/python3"
  export PATH="$root/build/python:$PATH"
fi
# CI machines may have little disk: there each build folder goes once its
# tests have run (VX_PRUNE_BUILDS=0 keeps them, =1 prunes anywhere).
prune=${VX_PRUNE_BUILDS:-${CI:+1}}
failed=()
configs=(Test Release TSan)
# A configuration's build runs while the one before it is tested: tests
# leave cores idle (displays, servers, waits) that the build takes, at the
# lowest priority so the tests keep theirs. Each build logs to build/logs,
# and its log is shown once it is waited for.
logs="$root/build/logs"
mkdir -p "$logs"
start_build() {
  local config=$1
  (start=$SECONDS
    nice -n 19 ionice -c 3 "$root/scripts/build.sh" "$config" >"$logs/build-$config.log" 2>&1 &&
      echo 0 >"$logs/build-$config.status" || echo 1 >"$logs/build-$config.status"
    echo "test.sh: the $config build took $((SECONDS - start)) s" >>"$logs/build-$config.log") &
  pending_build=$!
}
finish_build() {
  local config=$1
  wait "$pending_build" || true
  cat "$logs/build-$config.log"
  local status
  status=$(cat "$logs/build-$config.status" 2>/dev/null || echo 1)
  if [[ "$status" != 0 ]]; then
    echo "test.sh: the $config build failed${failed[*]:+; tests failed in: ${failed[*]}}" >&2
    exit 1
  fi
}
# CTest runs as many tests as there are cores, each taking the processors
# it uses (its PROCESSORS). The ones that mostly wait on a display, a
# server or a timer start first (cmake/vx_test_costs.cmake), while the
# next configuration's build takes the time they leave.
slots=$(nproc)
((slots >= 2)) || slots=2
run_ctest() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$slots" --timeout 1200 "$@")
}
df -h "$root" | tail -n 1 | sed 's/^/test.sh: disk before Test: /'
start=$SECONDS
"$root/scripts/build.sh" Test
echo "test.sh: the Test build took $((SECONDS - start)) s"
for i in "${!configs[@]}"; do
  config=${configs[$i]}
  next=${configs[$((i + 1))]:-}
  if [[ -n "$next" ]]; then
    start_build "$next"
  fi
  dir="$root/build/$(tr '[:upper:]' '[:lower:]' <<<"$config")"
  echo "test.sh: $config tests"
  start=$SECONDS
  # The tests that take several cores first, in a CTest of their own:
  # among the others CTest leaves them to the end, where they run alone
  # (cmake/vx_test_costs.cmake). The build beside takes what they leave.
  status=0
  several=$(cd "$dir" && ctest -N -L several-cores | sed -n 's/^Total Tests: //p')
  if ((${several:-0} > 0)); then
    run_ctest "$dir" -L several-cores "$@" || status=1
  fi
  run_ctest "$dir" -LE several-cores "$@" || status=1
  if ((status)); then
    failed+=("$config")
  fi
  echo "test.sh: the $config tests took $((SECONDS - start)) s"
  if [[ "${prune:-0}" == 1 ]]; then
    rm -rf "$dir"
  fi
  if [[ -n "$next" ]]; then
    finish_build "$next"
    df -h "$root" | tail -n 1 | sed 's/^/test.sh: disk after the '"$next"' build: /'
  fi
done
if ((${#failed[@]})); then
  echo "test.sh: tests failed in: ${failed[*]}" >&2
  exit 1
fi
