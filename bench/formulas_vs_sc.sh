#!/usr/bin/env bash
# The function library's speed against sc 7.16 (Debian package `sc`): a sheet of 10^5 formulas,
# @IF, @SUM over 10-cell blocks and @VLOOKUP into a 1,000-row table, loaded, recalculated and
# written out by quorex-tool (`quorex-tool csv`) and by sc (`sc -v -P %` on its own file of the
# same sheet), each in one run. The same sheet without the formulas is timed too, so that the
# formulas' own cost (the difference) is told apart from reading and writing the data.
# Rows: 25,000 (sc reads at most 32768); per row ten numbers in C..L, a lookup key in M, and
# four formulas in N..Q:
#   N @IF(C>D,E,F)   O @SUM(C..L)   P @VLOOKUP(M,A1..B1000,2)   Q @IF(O>50,P,N)
# Prints the median wall time of RUNS runs of each and the ratios (goal: at most 0.5).
# Installs sc when missing.
#
# Usage: bench/formulas_vs_sc.sh [BUILD_DIR] [RUNS]     (default: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
tool=$build/quorex-tool
if [ ! -x "$tool" ]; then
  echo "bench: $tool is not built (make build)" >&2
  exit 2
fi
if ! command -v sc >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "bench: installing sc" >&2
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    --no-install-recommends sc >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=25000

# Each sheet twice: as CSV for the tool's import (then a sheet file) and as sc's file (sc counts
# rows from 0). formulas=0 leaves the formula columns out.
make_sheet() {
  local name=$1 formulas=$2
  awk -v rows=$rows -v formulas="$formulas" -v csv="$work/$name.csv" -v scfile="$work/$name.sc" '
  BEGIN {
    split("C D E F G H I J K L", letter, " ")
    for (r = 1; r <= rows; r++) {
      s = r - 1
      line = ""
      if (r <= 1000) {
        line = r "," r * 3
        printf "let A%d = %d\nlet B%d = %d\n", s, r, s, r * 3 > scfile
      } else {
        line = ","
      }
      for (c = 1; c <= 10; c++) {
        v = (r * 7 + c * 13) % 17
        line = line "," v
        printf "let %s%d = %d\n", letter[c], s, v > scfile
      }
      key = (r * 37) % 1000 + 1.5
      line = line "," key
      printf "let M%d = %s\n", s, key > scfile
      if (formulas) {
        line = line ",\"=@IF(C" r ">D" r ",E" r ",F" r ")\",\"=@SUM(C" r "..L" r ")\"" \
               ",\"=@VLOOKUP(M" r ",A1..B1000,2)\",\"=@IF(O" r ">50,P" r ",N" r ")\""
        printf "let N%d = @if(C%d>D%d,E%d,F%d)\n", s, s, s, s, s > scfile
        printf "let O%d = @sum(C%d:L%d)\n", s, s, s > scfile
        printf "let P%d = @vlookup(M%d,A0:B999,1)\n", s, s > scfile
        printf "let Q%d = @if(O%d>50,P%d,N%d)\n", s, s, s, s > scfile
      }
      printf "%s\r\n", line > csv
    }
  }'
  "$tool" import "$work/$name.csv" -o "$work/$name.qxs" >/dev/null
}
make_sheet full 1
make_sheet data 0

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

ours=$(median_time "$work/ours.csv" "$tool" csv "$work/full.qxs")
theirs=$(median_time "$work/theirs.txt" sc -v -P % "$work/full.sc")
ours_data=$(median_time "$work/ours_data.csv" "$tool" csv "$work/data.qxs")
theirs_data=$(median_time "$work/theirs_data.txt" sc -v -P % "$work/data.sc")

# Both computed the same: the last row's four formulas agree.
last=$(tail -n 1 "$work/ours.csv" | tr -d '\r' | cut -d, -f14-17)
theirs_last=""
for col in N O P Q; do
  v=$(grep "^let $col$((rows - 1)) = " "$work/theirs.txt" | sed 's/.* = //')
  theirs_last="$theirs_last${theirs_last:+,}$v"
done
if [ "$last" != "$theirs_last" ]; then
  echo "bench: the results disagree (last row: $last vs $theirs_last)" >&2
  exit 1
fi

echo "sheet: $rows rows, $((4 * rows)) formulas (@IF, @SUM of 10 cells, @VLOOKUP into 1,000 rows)," \
     "$runs runs each, median wall time"
printf 'quorex-tool csv   %8.1f ms   (data alone %6.1f ms)\n' \
  "$(awk -v t="$ours" 'BEGIN{print t*1000}')" "$(awk -v t="$ours_data" 'BEGIN{print t*1000}')"
printf 'sc -v -P %%        %8.1f ms   (data alone %6.1f ms)\n' \
  "$(awk -v t="$theirs" 'BEGIN{print t*1000}')" "$(awk -v t="$theirs_data" 'BEGIN{print t*1000}')"
awk -v a="$ours" -v b="$theirs" -v ad="$ours_data" -v bd="$theirs_data" 'BEGIN {
  printf "ratio, whole run (quorex-tool / sc): %.3f (goal: at most 0.5)\n", a / b
  if (b - bd > 0) printf "ratio, the formulas alone: %.3f\n", (a - ad) / (b - bd)
}'
