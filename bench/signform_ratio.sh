#!/bin/sh
# Signing whole forms: `vxsignform sign` (the reader's by-field signing
# command: save, byte-range patch, CMS, reopen) beside `pdfsig
# -add-signature` and `mutool sign`, on forms of 1, 10 and 50 MB with 0, 5
# and 20 earlier revisions. Prints wall time and peak memory (maximum
# resident set, /usr/bin/time -v) of each and our ratios; then the sign
# dialog preview's time per slider move at 3840 x 2160 beside the 16 ms of
# one frame at 60 Hz.
#
#   bench/signform_ratio.sh path/to/vxsignform [repeat]   (default 3)
set -e
VX=$(realpath "${1:?usage: signform_ratio.sh path/to/vxsignform [repeat]}")
REPEAT=${2:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
cd "$OUT"
FIXTURES="$HERE/../tests/reader/modules/Signature/sg_fixtures.py"


. "$HERE/sign_form.sh"
make_seal

peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" | awk -F: '{ if (NF==3) print $1*3600+$2*60+$3; else print $1*60+$2 }'; }
best() { sort -n | head -1; }

printf '%-6s %-4s | %8s %8s %8s | %7s %7s %7s | %6s %6s | %6s %6s\n' size revs ours_s pdfsig_s mutool_s \
  ours_MB pdfsig_MB mutool_MB t/pdfsig t/mutool m/pdfsig m/mutool
for mb in 1 10 50; do
  for revs in 0 5 20; do
    make_form $((mb * 1048576)) $revs in.pdf
    : > t_ours; : > t_pdfsig; : > t_mutool; : > m_ours; : > m_pdfsig; : > m_mutool
    i=0
    while [ $i -lt "$REPEAT" ]; do
      /usr/bin/time -v "$VX" sign in.pdf seals bench ours.pdf >/dev/null 2>time_ours
      /usr/bin/time -v pdfsig -nssdir sql:nss -add-signature -nick Bench -nss-pwd "" \
        in.pdf pdfsig.pdf >/dev/null 2>time_pdfsig || true
      /usr/bin/time -v mutool sign -s seals/Bench.pfx -P bench -o mutool.pdf in.pdf 9 \
        >/dev/null 2>time_mutool
      for t in ours pdfsig mutool; do wall time_$t >> t_$t; peak time_$t >> m_$t; done
      i=$((i + 1))
    done
    to=$(best < t_ours); tp=$(best < t_pdfsig); tm=$(best < t_mutool)
    mo=$(best < m_ours); mp=$(best < m_pdfsig); mm=$(best < m_mutool)
    awk -v s="${mb}MB" -v r=$revs -v to=$to -v tp=$tp -v tm=$tm -v mo=$mo -v mp=$mp -v mm=$mm \
      'BEGIN { printf "%-6s %-4s | %8.2f %8.2f %8.2f | %7.1f %7.1f %7.1f | %6.2f %6.2f | %6.2f %6.2f\n",
        s, r, to, tp, tm, mo/1024, mp/1024, mm/1024, to/tp, to/tm, mo/mp, mo/mm }'
  done
done
echo "preview at 3840x2160, 200 slider moves: mean and worst ms per move (one frame: 16 ms)"
"$VX" preview 3840 2160 200 | awk '{ printf "%s ms mean, %s ms worst; mean/16 ms = %.2f\n", $1, $2, $1/16 }'
