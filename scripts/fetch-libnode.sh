#!/usr/bin/env bash
# Unpacks Debian 12's libnode108 and libnode-dev (Node 18, V8 10.2) into a
# cache folder the build finds: fetch-libnode.sh [FOLDER]
# The package's copyright file comes with them (usr/share/doc/libnode108).
# They cannot be installed as packages where a newer nodejs owns
# /usr/include/node, so they are fetched with apt-get download and unpacked
# with dpkg -x. Idempotent: a complete folder is left as it is. The folder
# appears by one rename, so builds running side by side never see half of it.
set -euo pipefail
cache=${XDG_CACHE_HOME:-$HOME/.cache}
dest=${1:-${VX_LIBNODE_DIR:-$cache/lumivo/libnode108}}
lib=usr/lib/x86_64-linux-gnu/libnode.so.108
header=usr/include/node/v8-version.h
# The package's licence, which the About box's credits show.
copyright=usr/share/doc/libnode108/copyright
if [[ -f "$dest/$lib" && -f "$dest/$header" && -f "$dest/$copyright" ]]; then
  exit 0
fi
mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$(dirname "$dest")/.libnode.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt's download user must be able to write into the folder.
chmod 755 "$work"
download() { (cd "$work" && apt-get download -qq libnode108 libnode-dev >/dev/null 2>&1); }
if ! download; then
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  if ! download; then
    echo "fetch-libnode: apt-get download libnode108 libnode-dev failed" >&2
    exit 1
  fi
fi
mkdir "$work/root"
for deb in "$work"/libnode108_*.deb "$work"/libnode-dev_*.deb; do
  dpkg -x "$deb" "$work/root"
done
if [[ ! -f "$work/root/$lib" || ! -f "$work/root/$header" || ! -f "$work/root/$copyright" ]]; then
  echo "fetch-libnode: the packages lack $lib, $header or $copyright" >&2
  exit 1
fi
# A folder unpacked before the licence was needed lacks nothing else: the
# new one replaces it whole.
if [[ -d "$dest" && ! -f "$dest/$copyright" ]]; then
  old="$work/old"
  mv -T "$dest" "$old" 2>/dev/null || true
fi
# Another run may have finished first; its folder is as good as ours.
if ! mv -T "$work/root" "$dest" 2>/dev/null && [[ ! -f "$dest/$lib" ]]; then
  echo "fetch-libnode: cannot create $dest" >&2
  exit 1
fi
echo "fetch-libnode: unpacked $(basename "$work"/libnode108_*.deb) into $dest"
