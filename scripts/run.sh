#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the
# program's main job: showing a PDF file in the viewer window (vxview), by
# default a case report form of the shared corpus. Arguments, when given, go
# to vxview ("vxview [-p password] [-g page] [-z zoom] [-s WxH] file.pdf").
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, as on CI) it says so and
# renders the file's pages to PNG files at 150 dpi with vxrender instead,
# into build/release/out; arguments with vxrender's own options (-r, -f, -l,
# -F, -A) go to vxrender unchanged ("vxrender [-r dpi] [-f first] [-l last]
# [-p password] [-F png|ppm|none] [-A] file.pdf [prefix]").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Release
vxrender="$root/build/release/tools/vxrender/vxrender"
vxview="$root/build/release/tools/vxview/vxview"
form="$root/../shared/corpus/sample-files/012-libreoffice-form/libreoffice-form.pdf"
if [ $# -eq 0 ]; then
  set -- "$form"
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
# vxview's arguments: keep the password and the file, drop the rest.
password=()
file=""
while [ $# -gt 0 ]; do
  case "$1" in
    -p) password=(-p "$2"); shift 2 ;;
    -g | -z | -s) shift 2 ;;
    *) file="$1"; shift ;;
  esac
done
out="$root/build/release/out"
mkdir -p "$out"
name=$(basename "$file" .pdf)
"$vxrender" -r 150 "${password[@]}" "$file" "$out/$name"
ls -l "$out"
