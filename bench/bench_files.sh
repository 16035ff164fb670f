# The files a ratio script measures. Such a script sources this file (after
# cpu_time.sh) and sets OUT, its scratch folder, before it calls these.

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)

# Writes the PDF files to measure to $OUT/files, one a line: the files and
# folders given, else the file or folder VX_BENCH_FILES names (such as the
# shared corpus's sample-files), else the files gen_bench_files.py writes
# into $OUT/generated. A path that does not exist, or no PDF file at all,
# ends the script with a message and status 1.
bench_files() {
  if [ $# -eq 0 ] && [ -n "${VX_BENCH_FILES:-}" ]; then
    set -- "$VX_BENCH_FILES"
  fi
  if [ $# -eq 0 ]; then
    python3 "$BENCH_DIR/gen_bench_files.py" "$OUT/generated" ||
      { echo "error: could not write the benchmark files" >&2; exit 1; }
    set -- "$OUT/generated"
  fi
  : >"$OUT/files"
  for item in "$@"; do
    if [ -d "$item" ]; then
      find "$item" -type f -iname '*.pdf' | sort >>"$OUT/files"
    elif [ -f "$item" ]; then
      echo "$item" >>"$OUT/files"
    else
      echo "error: no such file or folder: $item" >&2
      exit 1
    fi
  done
  if [ ! -s "$OUT/files" ]; then
    echo "error: no PDF files to measure in $*" >&2
    exit 1
  fi
}

# Ends the script with a message and status 1 when a program it needs is
# missing, rather than timing nothing.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "error: $tool not found (not installed, or not built)" >&2
      exit 1
    fi
  done
}

# After a file's runs, with the file, our tool's name and the names of the
# tools that failed on it: returns 1 (keep the file) when none failed.
# Otherwise the file is left out of the figures; our tool failing is an
# error (status 1 at the end), a reference tool refusing a file it cannot
# read is only noted.
leave_out() {
  [ -z "$3" ] && return 1
  case " $3 " in
    *" $2 "*)
      echo "error: $2 failed on $(basename "$1")" >&2
      echo "$1" >>"$OUT/failed"
      ;;
    *)
      echo "note: $(basename "$1") left out, refused by$3" >&2
      echo "$1" >>"$OUT/refused"
      ;;
  esac
  return 0
}

# After the rows: status 1 with a message when nothing was measured or our
# tool failed on a file (reported as it happened).
measured_status() {
  if [ ! -s "$OUT/rows" ]; then
    echo "error: nothing was measured" >&2
    exit 1
  fi
  if [ -s "$OUT/failed" ]; then
    echo "error: $(wc -l <"$OUT/failed") failure(s), left out of the figures (see above)" >&2
    exit 1
  fi
  if [ -s "$OUT/refused" ]; then
    echo "note: $(wc -l <"$OUT/refused") file(s) refused by a reference tool, left out" >&2
  fi
  return 0
}

# Before a file is timed: renders it once with our renderer and with
# pdftoppm and returns 1, with a message, when a page ours draws nothing
# (one colour, or no picture) while pdftoppm draws something there: a
# figure for an empty page measures nothing. A tool that fails here
# returns 0; the timed runs report it.
#   blank_pages file.pdf path/to/vxrender dpi "vxrender options" "pdftoppm options"
blank_pages() {
  rm -rf "$OUT/blank"
  mkdir -p "$OUT/blank"
  # shellcheck disable=SC2086
  if ! "$2" -r "$3" $4 "$1" "$OUT/blank/v" >/dev/null 2>&1 </dev/null ||
    ! pdftoppm -r "$3" $5 -png "$1" "$OUT/blank/p" >/dev/null 2>&1 </dev/null; then
    rm -rf "$OUT/blank"
    return 0
  fi
  blank=""
  for theirs in "$OUT"/blank/p-*.png; do
    [ -e "$theirs" ] || continue
    page=${theirs##*/p-}
    ours="$OUT/blank/v-$page"
    [ "$(identify -format '%k' "$theirs" 2>/dev/null)" = 1 ] && continue
    if [ ! -e "$ours" ] || [ "$(identify -format '%k' "$ours" 2>/dev/null)" = 1 ]; then
      blank="$blank ${page%.png}"
    fi
  done
  rm -rf "$OUT/blank"
  [ -z "$blank" ] && return 0
  echo "error: $(basename "$1"): page(s)$blank draw nothing, where pdftoppm draws them" >&2
  return 1
}
