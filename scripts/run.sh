#!/usr/bin/env bash
# Installs what is missing, builds what the program's main job needs (the
# viewer vxview, vxrender and the sample case report form; scripts/test.sh
# builds the rest) and runs it: showing a PDF file in the reader window
# (menus, tool bar and the document frame), by default the sample form
# (build/release/sample/sample-crf.pdf). Arguments, when given, go to vxview
# ("vxview [-p password] [-g page] [-z zoom] [-s WxH] [-q] [-E] [-b]
# file.pdf"; "vxview --help" lists them and the keys).
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, as on CI) it says so and
# renders the file's pages to PNG files at 150 dpi with vxrender instead,
# into build/release/out; arguments with vxrender's own options (-r, -f, -l,
# -F, -A) go to vxrender unchanged ("vxrender [-r dpi] [-f first] [-l last]
# [-p password] [-F png|ppm|none] [-A] file.pdf [prefix]").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The client as the browser shell: scripts/run_shell.sh [form.pdf].
if [ "${1:-}" = "--shell" ]; then
  shift
  exec "$root/scripts/run_shell.sh" "$@"
fi
"$root/scripts/install-deps.sh"
# Compiler cache hits for any clone: paths relative to the clone, and the
# build folder left out of the key.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
"$root/scripts/build.sh" Release vxview vxrender sampleform
vxrender="$root/build/release/tools/vxrender/vxrender"
vxview="$root/build/release/tools/vxview/vxview"
if [ $# -eq 0 ]; then
  set -- "$root/build/release/sample/sample-crf.pdf"
fi
for arg in "$@"; do
  case "$arg" in
    -h | --help) exec "$vxview" --help ;;
  esac
done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$vxview" "$@"
fi
echo "run.sh: no display; rendering PNG files with vxrender instead" >&2
for arg in "$@"; do
  case "$arg" in
    -r | -f | -l | -F | -A) exec "$vxrender" "$@" ;;
  esac
done
# vxview's arguments: keep the password, the page (as the first page
# rendered) and the file; drop the rest.
args=()
file=""
while [ $# -gt 0 ]; do
  case "$1" in
    -p) args+=(-p "${2-}"); shift; shift || true ;;
    -g) args+=(-f "${2-}"); shift; shift || true ;;
    -z | -s) shift; shift || true ;;
    -q | -E | -b) shift ;;
    *) file="$1"; shift ;;
  esac
done
if [ -z "$file" ]; then
  echo "run.sh: no file given" >&2
  exit 1
fi
out="$root/build/release/out"
mkdir -p "$out"
name=$(basename "$file" .pdf)
"$vxrender" -r 150 "${args[@]}" "$file" "$out/$name"
ls -l "$out"/"$name"-*
