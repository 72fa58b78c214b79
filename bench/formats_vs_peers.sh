#!/usr/bin/env bash
# CSV and xlsx both ways against two peers, in one run: the 200,000-cell goal sheet (the
# numbers row*0.5 and the formulas A1*2+1 ... in the column pairs A/B and C/D, 50,000 rows,
# as bench/goal_sheet.h builds it) converted CSV -> xlsx and xlsx -> CSV by quorex-tool
# (`convert`, which loads, recalculates and writes), by LibreOffice (`soffice --headless
# --convert-to`, Debian package libreoffice-calc-nogui) and by Gnumeric (`ssconvert`, gnumeric),
# each a whole process; also quorex-tool's load to a ready sheet alone (`info`, which loads
# and recalculates a CSV or xlsx) and its write alone (`convert` from the sheet file, whose
# load is the smallest part). Prints the median wall time of RUNS runs (peers: one run, they are
# slow), the ratio to the faster peer (goal: at most 0.1), and the peak memory (maximum resident
# set size) of each load against the sheet file's load (goal: at most 2 x). Installs the peers
# and GNU time when missing; a peer that cannot be had is left out.
#
# Usage: bench/formats_vs_peers.sh [BUILD_DIR] [RUNS]     (default: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
tool=$build/quorex-tool
[ -x "$tool" ] || { echo "bench: $tool is not built (make build)" >&2; exit 2; }

install() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null 2>&1 && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "bench: installing $2" >&2
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    --no-install-recommends "$2" >&2 || true
  command -v "$1" >/dev/null 2>&1
}
install /usr/bin/time time || { echo "bench: GNU time cannot be had" >&2; exit 2; }
have_lo=0 have_gn=0
install soffice libreoffice-calc-nogui && have_lo=1
install ssconvert gnumeric && have_gn=1

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-formats-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=50000
awk -v rows=$rows 'BEGIN {
  for (r = 1; r <= rows; r++) {
    v = r * 0.5
    printf "%s,=A%d*2+1,%s,=C%d*2+1\n", v, r, v, r
  }
}' >"$work/goal.csv"
"$tool" import "$work/goal.csv" -o "$work/goal.qxs"
"$tool" convert "$work/goal.qxs" "$work/goal.xlsx"

# measure LABEL RUNS COMMAND...: median wall seconds and the peak memory (KB) of the last run.
declare -A seconds memory
measure() {
  local label=$1 n=$2
  shift 2
  local times=()
  for ((i = 0; i < n; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || {
      echo "bench: $label failed" >&2
      return 1
    }
    times+=("$(cut -d' ' -f1 "$work/time")")
  done
  seconds[$label]=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  memory[$label]=$(cut -d' ' -f2 "$work/time")
}
# LibreOffice converting IN to FORMAT, as a program GNU time can run.
cat >"$work/lo" <<LO
#!/bin/sh
rm -rf "$work/lo-out"
soffice -env:UserInstallation="file://$work/lo-profile" --headless --convert-to "\$2" \
  --outdir "$work/lo-out" "\$1" && [ -s "$work/lo-out/\$(basename "\${1%.*}").\$2" ]
LO
chmod +x "$work/lo"

# The sheet file's load and write (info reads a sheet file without computing it, so its own
# load goes through convert): the memory every other load is held against.
measure "ours sheet file -> sheet file" "$runs" "$tool" convert "$work/goal.qxs" "$work/out.qxs"
measure "ours load CSV" "$runs" "$tool" info "$work/goal.csv"
measure "ours load xlsx" "$runs" "$tool" info "$work/goal.xlsx"
measure "ours write CSV" "$runs" "$tool" convert "$work/goal.qxs" "$work/out.csv"
measure "ours write xlsx" "$runs" "$tool" convert "$work/goal.qxs" "$work/out.xlsx"
measure "ours CSV -> xlsx" "$runs" "$tool" convert "$work/goal.csv" "$work/out.xlsx"
measure "ours xlsx -> CSV" "$runs" "$tool" convert "$work/goal.xlsx" "$work/out.csv"
if [ $have_lo = 1 ]; then
  "$work/lo" "$work/goal.csv" xlsx >/dev/null 2>&1 || true  # the profile's first start
  measure "LibreOffice CSV -> xlsx" 1 "$work/lo" "$work/goal.csv" xlsx || have_lo=0
  measure "LibreOffice xlsx -> CSV" 1 "$work/lo" "$work/goal.xlsx" csv || have_lo=0
fi
if [ $have_gn = 1 ]; then
  measure "Gnumeric CSV -> xlsx" 1 ssconvert "$work/goal.csv" "$work/gn.xlsx" || have_gn=0
  measure "Gnumeric xlsx -> CSV" 1 ssconvert "$work/goal.xlsx" "$work/gn.csv" || have_gn=0
fi

printf '%-28s %10s %12s\n' "200,000 cells" "seconds" "peak KB"
for label in "ours sheet file -> sheet file" "ours load CSV" "ours load xlsx" "ours write CSV" \
  "ours write xlsx" "ours CSV -> xlsx" "ours xlsx -> CSV" "LibreOffice CSV -> xlsx" \
  "LibreOffice xlsx -> CSV" "Gnumeric CSV -> xlsx" "Gnumeric xlsx -> CSV"; do
  [ -n "${seconds[$label]:-}" ] && printf '%-28s %10s %12s\n' "$label" "${seconds[$label]}" "${memory[$label]}"
done
for way in "CSV -> xlsx" "xlsx -> CSV"; do
  best=""
  for peer in LibreOffice Gnumeric; do
    t=${seconds["$peer $way"]:-}
    [ -z "$t" ] && continue
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
  done
  [ -z "$best" ] && continue
  awk -v o="${seconds["ours $way"]}" -v p="$best" -v w="$way" \
    'BEGIN {r = (p > 0 ? o / p : 0); printf "%s: ours / faster peer = %.3f (goal <= 0.1): %s\n", w, r, (r <= 0.1 ? "met" : "NOT met")}'
done
native=${memory["ours sheet file -> sheet file"]}
for label in "ours load CSV" "ours load xlsx"; do
  awk -v m="${memory[$label]}" -v n="$native" -v l="$label" \
    'BEGIN {r = m / n; printf "%s: peak memory / sheet file load = %.2f (goal <= 2): %s\n", l, r, (r <= 2 ? "met" : "NOT met")}'
done
