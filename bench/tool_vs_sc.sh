#!/usr/bin/env bash
# The whole process, measured as a process: load a 200,000-cell sheet, recalculate it and
# write every value, by quorex-tool (`quorex-tool csv`) and by sc 7.16 (Debian package `sc`,
# `sc -v -P %` on its own file of the same sheet), each in one run. The sheet: numbers
# row*0.5 in columns A, C, E, G and the formulas A1*2+1, C1*2+1 ... in B, D, F, H, 25,000
# rows (sc reads at most 32768 rows).
# Prints the median wall time of RUNS runs of each, the ratio, and each one's peak memory
# (maximum resident set size). Installs sc (and GNU time for the memory figure) when missing.
#
# Usage: bench/tool_vs_sc.sh [BUILD_DIR] [RUNS]     (default: build, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
tool=$build/quorex-tool
if [ ! -x "$tool" ]; then
  echo "bench: $tool is not built (make build)" >&2
  exit 2
fi

need=()
command -v sc >/dev/null 2>&1 || need+=(sc)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "bench: installing ${need[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${need[@]}" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=25000
pairs=4
cells=$((2 * pairs * rows))

# The same sheet twice: as CSV for the tool's import (then a sheet file) and as sc's file
# (sc counts rows from 0).
awk -v rows=$rows -v pairs=$pairs -v csv="$work/sheet.csv" -v scfile="$work/sheet.sc" 'BEGIN {
  split("A B C D E F G H", letter, " ")
  for (r = 1; r <= rows; r++) {
    v = r * 0.5
    line = ""
    for (p = 0; p < pairs; p++) {
      n = letter[2 * p + 1]
      f = letter[2 * p + 2]
      line = line (p ? "," : "") v ",=" n r "*2+1"
      printf "let %s%d = %s\nlet %s%d = %s%d*2+1\n", n, r - 1, v, f, r - 1, n, r - 1 > scfile
    }
    printf "%s\r\n", line > csv
  }
}'
"$tool" import "$work/sheet.csv" -o "$work/sheet.qxs"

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

ours=$(median_time "$work/ours.csv" "$tool" csv "$work/sheet.qxs")
theirs=$(median_time "$work/theirs.txt" sc -v -P % "$work/sheet.sc")
ours_kib=$(peak_kib "$work/ours.csv" "$tool" csv "$work/sheet.qxs")
theirs_kib=$(peak_kib "$work/theirs.txt" sc -v -P % "$work/sheet.sc")

# Both wrote every value: a CSV record per row, an sc line per cell; the last formula agrees.
ours_rows=$(wc -l <"$work/ours.csv")
theirs_rows=$(grep -c '^let ' "$work/theirs.txt" || true)
last_ours=$(tail -n 1 "$work/ours.csv" | tr -d '\r' | cut -d, -f$((2 * pairs)))
last_theirs=$(grep "^let H$((rows - 1)) = " "$work/theirs.txt" | sed 's/.* = //')
if [ "$ours_rows" -ne $rows ] || [ "$theirs_rows" -ne $cells ] ||
   [ "$last_ours" != "$last_theirs" ]; then
  echo "bench: the outputs disagree ($ours_rows records, $theirs_rows sc lines," \
       "last value $last_ours vs $last_theirs)" >&2
  exit 1
fi

echo "sheet: $cells cells ($((cells / 2)) numbers, $((cells / 2)) formulas), $runs runs each, median wall time"
printf 'quorex-tool csv   %8.1f ms   peak memory %7.1f MiB\n' "$(awk -v t="$ours" 'BEGIN{print t*1000}')" "$(awk -v k="$ours_kib" 'BEGIN{print k/1024}')"
printf 'sc -v -P %%        %8.1f ms   peak memory %7.1f MiB\n' "$(awk -v t="$theirs" 'BEGIN{print t*1000}')" "$(awk -v k="$theirs_kib" 'BEGIN{print k/1024}')"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio (quorex-tool / sc): %.3f (goal: at most 0.1)\n", a / b }'
