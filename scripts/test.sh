#!/usr/bin/env bash
# Installs what is missing, then builds and tests three configurations:
# Test (AddressSanitizer and UndefinedBehaviorSanitizer, every test),
# Release (the same tests without sanitizers: freed memory is reused at
# once there, as on users' machines) and TSan (ThreadSanitizer, the tests
# that start threads). Arguments go to every ctest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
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
# CI machines may have little disk: there each build folder goes once its
# tests have run (VX_PRUNE_BUILDS=0 keeps them, =1 prunes anywhere).
prune=${VX_PRUNE_BUILDS:-${CI:+1}}
failed=()
for config in Test Release TSan; do
  df -h "$root" | tail -n 1 | sed 's/^/test.sh: disk before '"$config"': /'
  "$root/scripts/build.sh" "$config"
  dir="$root/build/$(tr '[:upper:]' '[:lower:]' <<<"$config")"
  echo "test.sh: $config tests"
  if ! (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 1200 "$@"); then
    failed+=("$config")
  fi
  if [[ "${prune:-0}" == 1 ]]; then
    rm -rf "$dir"
  fi
done
if ((${#failed[@]})); then
  echo "test.sh: tests failed in: ${failed[*]}" >&2
  exit 1
fi
