#!/usr/bin/env bash
# The C++ compiler launcher of the clang builds: ccache-launch.sh CCACHE
# COMPILER ARGS...
#
# clang writes the build folder's path into a precompiled header, and the
# compiler cache hashes the header with every object that uses it: in a new
# clone none of those objects would come from the cache. Beside each
# precompiled header this writes its checksum (".sum", which the cache
# hashes instead when CCACHE_PCH_EXTSUM is set, scripts/build.sh) from what
# made it: the command line and every file the compiler read, named within
# the clone (CCACHE_BASEDIR) and hashed by content. A header that could not
# be read leaves no checksum: the cache then hashes the precompiled header
# itself, as without this.
set -u
cache=$1
shift
out="" dep="" emit=0 prev=""
for a in "$@"; do
  case "$prev" in
    -o) out=$a ;;
    -MF) dep=$a ;;
  esac
  [[ $a == -emit-pch ]] && emit=1
  prev=$a
done
if ((!emit)) || [[ -z $out || -z $dep ]]; then
  exec "$cache" "$@"
fi
rm -f "$out.sum"
"$cache" "$@" || exit $?
root=${CCACHE_BASEDIR:-}
within() { if [[ -n $root ]]; then printf '%s' "${1//"$root"/}"; else printf '%s' "$1"; fi; }
sum() {
  local a f
  for a in "$@"; do
    printf '%s\n' "$(within "$a")"
  done
  # The dependency file: "target: file file \" lines; no name has a space.
  while read -r f; do
    [[ -r $f ]] || return 1
    printf '%s %s\n' "$(within "$f")" "$(sha256sum <"$f" | cut -d' ' -f1)" || return 1
  done < <(sed -e 's/\\$//' -e 's/^[^:]*://' "$dep" | tr ' ' '\n' | grep -v '^$' | sort -u)
}
if lines=$(sum "$@"); then
  printf '%s\n' "$lines" | sha256sum | cut -d' ' -f1 >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
fi
exit 0
