#!/usr/bin/env bash
# The whole process, measured as a process: load a sheet, recalculate it and write every value,
# by quorex-tool (`quorex-tool csv`) and by sc (Debian package `sc`, `sc -v -P %` on its own
# file of the same sheet), each in one run, on two sheets:
#   goal  200,000 cells: numbers row*0.5 in columns A, C, E, G and the formulas A1*2+1,
#         C1*2+1 ... in B, D, F, H, 25,000 rows;
#   W5    2,000,000 cells: the same in 40 column pairs (A to CB), 25,000 rows (sc reads at most
#         32768 rows).
# Prints, per sheet, the median wall time of RUNS runs of each, the ratio, and each one's peak
# memory (maximum resident set size).
#
# Usage: bench/tool_vs_sc.sh [--install] [BUILD_DIR] [RUNS] [SHEETS]
#   (default: build, 7, "goal W5"). Without sc (or GNU time for the memory figure) it stops
#   with a message; --install installs them first (apt-get, serialised through
#   /tmp/apt.lock, since several builders may share the machine).
set -euo pipefail
cd "$(dirname "$0")/.."
install=0
if [ "${1:-}" = --install ]; then
  install=1
  shift
fi
build=${1:-build}
runs=${2:-7}
sheets=${3:-goal W5}
tool=$build/quorex-tool
if [ ! -x "$tool" ]; then
  echo "bench: $tool is not built (make build)" >&2
  exit 2
fi

need=()
command -v sc >/dev/null 2>&1 || need+=(sc)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  if [ $install -eq 0 ]; then
    echo "bench: ${need[*]} not installed; skipped (run with --install to install it)" >&2
    exit 0
  fi
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "bench: installing ${need[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" flock /tmp/apt.lock apt-get install -y -qq \
    --no-install-recommends "${need[@]}" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median of the wall times (seconds) of RUNS runs of a command whose output goes to OUT.
median_time() {
  local out=$1
  shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >"$out" 2>/dev/null </dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e6 }'
}

peak_kib() {
  local out=$1
  shift
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >"$out" 2>/dev/null </dev/null
  cat "$work/rss"
}

# Measures one sheet of PAIRS column pairs and ROWS rows.
measure() {
  local name=$1 pairs=$2 rows=$3
  local cells=$((2 * pairs * rows))
  local dir=$work/$name
  mkdir -p "$dir"
  # The same sheet twice: as CSV for the tool's import (then a sheet file) and as sc's file
  # (sc counts rows from 0).
  awk -v rows="$rows" -v pairs="$pairs" -v csv="$dir/sheet.csv" -v scfile="$dir/sheet.sc" '
    function letters(c,   s) {
      s = ""
      while (c > 0) { s = substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", (c - 1) % 26 + 1, 1) s; c = int((c - 1) / 26) }
      return s
    }
    BEGIN {
      for (p = 0; p < pairs; p++) { n[p] = letters(2 * p + 1); f[p] = letters(2 * p + 2) }
      for (r = 1; r <= rows; r++) {
        v = r * 0.5
        line = ""
        for (p = 0; p < pairs; p++) {
          line = line (p ? "," : "") v ",=" n[p] r "*2+1"
          printf "let %s%d = %s\nlet %s%d = %s%d*2+1\n", n[p], r - 1, v, f[p], r - 1, n[p], r - 1 > scfile
        }
        printf "%s\r\n", line > csv
      }
    }'
  "$tool" import "$dir/sheet.csv" -o "$dir/sheet.qxs"

  local ours theirs ours_kib theirs_kib
  ours=$(median_time "$dir/ours.csv" "$tool" csv "$dir/sheet.qxs")
  theirs=$(median_time "$dir/theirs.txt" sc -v -P % "$dir/sheet.sc")
  ours_kib=$(peak_kib "$dir/ours.csv" "$tool" csv "$dir/sheet.qxs")
  theirs_kib=$(peak_kib "$dir/theirs.txt" sc -v -P % "$dir/sheet.sc")

  # Both wrote every value: a CSV record per row, an sc line per cell; the last formula agrees.
  local ours_rows theirs_rows last_ours last_theirs last_letter
  last_letter=$(awk -v c=$((2 * pairs)) 'BEGIN { s = ""; while (c > 0) { s = substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", (c - 1) % 26 + 1, 1) s; c = int((c - 1) / 26) }; print s }')
  ours_rows=$(wc -l <"$dir/ours.csv")
  theirs_rows=$(grep -c '^let ' "$dir/theirs.txt" || true)
  last_ours=$(tail -n 1 "$dir/ours.csv" | tr -d '\r' | cut -d, -f$((2 * pairs)))
  last_theirs=$(grep "^let $last_letter$((rows - 1)) = " "$dir/theirs.txt" | sed 's/.* = //')
  if [ "$ours_rows" -ne "$rows" ] || [ "$theirs_rows" -ne $cells ] ||
     [ "$last_ours" != "$last_theirs" ]; then
    echo "bench: the outputs disagree on $name ($ours_rows records, $theirs_rows sc lines," \
         "last value $last_ours vs $last_theirs)" >&2
    exit 1
  fi

  echo "$name: $cells cells ($((cells / 2)) numbers, $((cells / 2)) formulas), $runs runs each, median wall time"
  printf '  quorex-tool csv   %8.1f ms   peak memory %7.1f MiB\n' "$(awk -v t="$ours" 'BEGIN{print t*1000}')" "$(awk -v k="$ours_kib" 'BEGIN{print k/1024}')"
  printf '  sc -v -P %%        %8.1f ms   peak memory %7.1f MiB\n' "$(awk -v t="$theirs" 'BEGIN{print t*1000}')" "$(awk -v k="$theirs_kib" 'BEGIN{print k/1024}')"
  awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "  ratio (quorex-tool / sc): %.3f (goal: at most 0.1)\n", a / b }'
}

for sheet in $sheets; do
  case $sheet in
    goal) measure goal 4 25000 ;;
    W5) measure W5 40 25000 ;;
    *) echo "bench: no sheet named $sheet (goal, W5)" >&2; exit 2 ;;
  esac
done
