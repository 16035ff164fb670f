#!/usr/bin/env bash
# Installs every Debian package listed in scripts/packages.txt that is missing.
# Idempotent and quick when everything is already present.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$' | sort -u)
# One query of the package database for them all (a query per package took
# seconds at every start); a package it does not know is missing too.
declare -A installed=()
while read -r name want ok state; do
  if [[ "$want $ok $state" == "install ok installed" ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Windows face names that forms use, resolved to the installed stand-ins for
# every fontconfig client (the test oracles among them).
conf=/etc/fonts/conf.d/65-lumivo-legacy-faces.conf
if ! cmp -s "$here/fonts/65-lumivo-legacy-faces.conf" "$conf"; then
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO install -m 644 "$here/fonts/65-lumivo-legacy-faces.conf" "$conf"
  $SUDO fc-cache -f >/dev/null 2>&1 || true
fi
# V8 for form scripts: Node 18's libnode, unpacked beside the build rather
# than installed (see fetch-libnode.sh).
"$here/fetch-libnode.sh"
