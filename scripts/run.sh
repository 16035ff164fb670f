#!/usr/bin/env bash
# Installs what is missing, builds what the program's main job needs (the
# viewer vxview, vxrender, the sample case report form and the sample seal;
# scripts/test.sh builds the rest) and runs it: showing a PDF file in the
# client's reader window (menus, tool bar, the document frame, form
# scripts, signing and annotations), by default the user's copy of the
# sample form (copied from build/release/sample/sample-crf.pdf into
# ${XDG_DATA_HOME:-~/.local/share}/lumivo when missing, so that saving never
# changes the build's file), also when only options are given. Arguments,
# when given, go to vxview
# ("vxview [-p password] [-g page] [-z zoom] [-s WxH] [-q] [-E] [-b]
# file.pdf"; "vxview --help" lists them and the keys).
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, as on CI) it says so,
# lets the viewer check the options and the file (its message and status
# when it refuses them) and renders the file's pages to PNG files at 150 dpi
# with vxrender instead, into build/release/out, from the page -g gives and
# with the password -p gives; arguments with vxrender's own options (-r, -f, -l,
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
"$root/scripts/build.sh" Release vxview vxrender sampleform sampleseal
vxrender="$root/build/release/tools/vxrender/vxrender"
vxview="$root/build/release/tools/vxview/vxview"
seals="$root/build/release/tools/vxview/seals"
for arg in "$@"; do
  case "$arg" in
    -h | --help)
      "$vxview" --help
      echo
      echo "run.sh opens a copy of the sample form in the user's data folder"
      echo "(\${XDG_DATA_HOME:-~/.local/share}/lumivo/sample-crf.pdf), so Ctrl+S never"
      echo "changes the build's own. The sample seal to sign it with (the reader"
      echo "finds it in its seal folder, $seals):"
      echo "  Sample Investigator: $seals/sample-seal.pfx"
      echo "  password: $(cat "$seals/password.txt" 2>/dev/null)"
      echo "  its root, to trust when checking: $seals/sample-root.pem"
      echo "  (-T $seals/sample-root.pem, or pdfsig with that root in an NSS database)"
      exit 0
      ;;
  esac
done
# The file and what vxrender needs of vxview's arguments (the password, the
# page as the first page rendered); the rest is about the window. Picked in
# a function, so that the script's own arguments stay whole. A value
# missing at the end leaves them incomplete: the viewer says so.
file=""
render_args=()
complete=1
pick_args() {
  while [ $# -gt 0 ]; do
    case "$1" in
      -p | -g | -z | -s | -T | -B | -C)
        if [ $# -lt 2 ]; then
          complete=0
          return
        fi
        case "$1" in
          -p) render_args+=(-p "$2") ;;
          -g) render_args+=(-f "$2") ;;
        esac
        shift 2
        ;;
      -?*) shift ;;
      *)
        file="$1"
        shift
        ;;
    esac
  done
}
pick_args "$@"
if [ -z "$file" ] && [ "$complete" = 1 ]; then
  # No file, options or not: the user's own copy of the sample. What they
  # save stays theirs, and the build's file stays as built. Copied once,
  # when missing.
  data="${XDG_DATA_HOME:-$HOME/.local/share}/lumivo"
  mkdir -p "$data"
  if [ ! -f "$data/sample-crf.pdf" ]; then
    cp "$root/build/release/sample/sample-crf.pdf" "$data/sample-crf.pdf"
  fi
  echo "run.sh: the sample form: $data/sample-crf.pdf" >&2
  file="$data/sample-crf.pdf"
  set -- "$@" "$file"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$vxview" "$@"
fi
echo "run.sh: no display; rendering PNG files with vxrender instead" >&2
for arg in "$@"; do
  case "$arg" in
    -r | -f | -l | -F | -A) exec "$vxrender" "$@" ;;
  esac
done
# The viewer's own checks first (option values, the file, its password),
# so that what it refuses with a display it refuses without one, with its
# message and status. It ends saying it has no display when all is well.
problem=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$vxview" "$@" 2>&1 >/dev/null) &&
  status=0 || status=$?
case "$problem" in
  "vxview: no display to show "*) ;;
  *)
    [ -n "$problem" ] && echo "$problem" >&2
    exit $((status ? status : 1))
    ;;
esac
out="$root/build/release/out"
mkdir -p "$out"
name=$(basename "$file" .pdf)
# This file's pages in the output folder, <name>-<page number>.<format>:
# not those of a file whose name only starts alike.
pages() {
  local f
  for f in "$out/$name"-*; do
    [[ ${f#"$out/$name"-} =~ ^[0-9]+\.(png|ppm|pgm)$ ]] && echo "$f"
  done
  return 0
}
# Pages of an earlier run of this file would stand beside the new ones.
pages | while read -r f; do rm -f -- "$f"; done
"$vxrender" -r 150 "${render_args[@]}" "$file" "$out/$name"
pages | xargs -d '\n' -r ls -l --
