#!/usr/bin/env bash
# Fails when a C or C++ file is not in the house format (.clang-format).
#   check-format.sh          every tracked source file
#   check-format.sh REV      only the files changed since REV
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.c' '*.cpp' '*.h')
else
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
fi
((${#files[@]})) || exit 0
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/check-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/check-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/check-format.$$
  echo "check-format: run clang-format -i on the files above" >&2
  exit 1
fi
rm -f /tmp/check-format.$$
echo "check-format: ${#files[@]} files in the house format"
