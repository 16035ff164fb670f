#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the
# program's main job. Until the reader window exists, that job is rendering
# a case report form of the shared corpus to PNG files with vxrender (every
# page at 150 dpi into build/release/out); arguments, when given, go to
# vxrender instead ("vxrender [-r dpi] [-f first] [-l last] [-p password]
# file.pdf [prefix]").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Release
vxrender="$root/build/release/tools/vxrender/vxrender"
if [ $# -gt 0 ]; then
  exec "$vxrender" "$@"
fi
form="$root/../shared/corpus/sample-files/012-libreoffice-form/libreoffice-form.pdf"
out="$root/build/release/out"
mkdir -p "$out"
"$vxrender" -r 150 "$form" "$out/libreoffice-form"
ls -l "$out"
