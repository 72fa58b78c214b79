#!/usr/bin/env bash
# The function library against a peer spreadsheet as the oracle: a sheet of data and a few
# hundred formula calls is computed by quorex-tool (which sits beside the program in the
# build) and by Gnumeric's ssconvert (Debian package gnumeric, installed when missing), and
# every value must agree within a part in 10^9 (ERROR against any of the peer's error values,
# 1 and 0 against TRUE and FALSE). Left out, as the two differ by design: a reference to a label
# (an error value here, as every formula always had it), dates before 1 March 1900 and
# two-digit years.
# The peer's names are ours without the '@' (AVG is its AVERAGE, IFERR its IFERROR), and a
# block A1..B5 is its A1:B5. Skips (exit 77) with a message when the peer cannot be had.
#
# Usage: e2e/peer_functions_test.sh PROGRAM   (quorex-tool beside it)
set -euo pipefail
program=${1:?usage: peer_functions_test.sh PROGRAM}
tool=$(dirname "$program")/quorex-tool
[ -x "$tool" ] || { echo "FAIL: quorex-tool is not built beside the program" >&2; exit 1; }

if ! command -v ssconvert >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
  echo "peer: installing gnumeric" >&2
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    --no-install-recommends gnumeric >&2 2>/dev/null || true
fi
if ! command -v ssconvert >/dev/null 2>&1; then
  echo "SKIP: the peer (ssconvert of the Debian package gnumeric) cannot be had here" >&2
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-peer.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The calls, one a line, in our syntax. Data (columns A to E, rows 1 to 10):
#   A: 1 .. 10     B: 5, empty, x, 2.5, -3, empty, 7, y, 0, 4     C: 10, 20 .. 100 (sorted)
#   D: 100 .. 1000 E: -50, 25.5, z, 12, 1E3, empty, 0.125, -7, 3, 8
{
  cat <<'CASES'
@SUM(A1..A10)
@SUM(B1..B10)
@SUM(A1..B10,3,E1)
@SUM(E1..E10)
@AVG(B1..B10)
@AVERAGE(A1..E10)
@MIN(B1..B10)
@MAX(B1..B10)
@MIN(E1..E10,-100)
@MAX(A1..A10,C1..C3)
@COUNT(B1..B10)
@COUNT(A1..E10)
@COUNTA(B1..B10)
@COUNTA(E1..E10)
@PRODUCT(B1..B5)
@PRODUCT(A1..A10)
@STDEV(B1..B10)
@STDEV(A1..A10)
@VAR(E1..E10)
@VAR(1,2,3,4,5)
@MEDIAN(B1..B10)
@MEDIAN(A1..A10)
@MEDIAN(E1..E10)
@AVG(B2)
@IF(A1>0,10,20)
@IF(B9,1,2)
@IF(A3<=B4,A3,B4)
@IF(1,2,1/0)
@AND(A1..A3)
@AND(B1..B10)
@OR(B9,0)
@NOT(A1)
@NOT(B9)
@ISERR(1/0)
@ISERR(A1)
@ISERR(B3+1/0)
@IFERR(1/0,42)
@IFERR(A2,42)
@TRUE+@FALSE
A1=1
A1<>1
A2<A3
A2>=A3
0.1+0.2=0.3
@VLOOKUP(25,C1..D10,2)
@VLOOKUP(100,C1..D10,2)
@VLOOKUP(55,C1..D10,2,1)
@VLOOKUP(60,C1..D10,2,0)
@VLOOKUP(61,C1..D10,2,0)
@VLOOKUP(5,C1..D10,2)
@HLOOKUP(3,A1..D3,2)
@HLOOKUP(1,A1..D3,3,0)
@INDEX(A1..E10,3,4)
@INDEX(A1..E10,10,1)
@INDEX(C1..C10,7)
@MATCH(40,C1..C10,0)
@MATCH(44,C1..C10)
@MATCH(1000,D1..D10,1)
@MATCH(5,C1..C10)
@CHOOSE(2,A1,A2,A3)
@CHOOSE(3.7,10,20,30,40)
@CHOOSE(5,1,2,3)
@INT(-7.5)
@MOD(-7,3)
@MOD(7,-3)
@MOD(7.5,2)
@MOD(3,0)
@POWER(2,0.5)
@POWER(-2,3)
@POWER(-8,1/3)
@PI
@LOG(100)
@LOG(8,2)
@LOG(-1)
@LOG10(0.001)
@ASIN(0.5)
@ACOS(-0.5)
@ACOS(1.5)
@TAN(1)
@ATAN2(1,2)
@ATAN2(-1,-1)
@ATAN2(0,0)
@SIGN(-0.001)
@ROUND(1234.5678,2)
@ROUND(-2.5,0)
@ROUND(1234.5678,-2)
@ROUNDUP(3.14159,3)
@ROUNDDOWN(-3.14159,2)
@ROUNDUP(-0.1)
@ROUNDDOWN(9.99)
@PMT(0.05/12,360,200000)
@PMT(0.08,10,-5000,0,1)
@PMT(0,12,1200)
@PV(0.06/12,120,-500)
@PV(0.07,20,1000,5000,1)
@FV(0.04,10,-1000)
@FV(0.01,24,-200,-1000,1)
@NPER(0.01,-100,5000)
@NPER(0.05,-1000,10000,0,1)
@RATE(60,-300,15000)
@RATE(10,-100,800,0,1)
@NPV(0.1,-1000,300,400,500)
@NPV(0.08,A1..A5)
@IRR(E1..E4)
@DATE(2026,12,25)
@DATE(2000,2,29)
@DATE(2024,2,30)
@DATE(2023,13,1)
@DATE(2023,0,15)
@DATE(1900,3,1)
@TIME(12,30,0)
@TIME(0,0,1)
@TIME(23,59,59)
@YEAR(46381)
@MONTH(46381)
@DAY(46381)
@YEAR(36585)
@DAY(36585)
@WEEKDAY(46381)
@WEEKDAY(46381,2)
@WEEKDAY(46381,3)
@HOUR(0.75)
@MINUTE(0.7654)
@SECOND(0.7654)
@DAYS(46381,45000)
@EDATE(@DATE(2024,1,31),1)
@EDATE(@DATE(2024,3,31),-1)
@EDATE(46381,12)
@TODAY-@TODAY
@RAND<1
CASES
  # Families over a range of arguments.
  for x in -2.5 -1 -0.5 0 0.5 1 1.5 2.5 3.75 100.125 12345.678; do
    echo "@INT($x)"
    echo "@SIGN($x)"
    for d in -2 -1 0 1 2; do
      echo "@ROUND($x,$d)"
      echo "@ROUNDUP($x,$d)"
      echo "@ROUNDDOWN($x,$d)"
    done
    echo "@MOD($x,0.75)"
    echo "@POWER(2,$x)"
    echo "@ATAN2($x,1)"
    echo "@IF($x>1,$x,0-$x)"
    echo "@LOG(@ABS($x)+1,3)"
  done
  for serial in 400 1000 36526 40000 43831 44255 45000 46381 50000 73051; do
    echo "@YEAR($serial)"
    echo "@MONTH($serial)"
    echo "@DAY($serial)"
    echo "@WEEKDAY($serial)"
    echo "@EDATE($serial,-5)"
    echo "@DATE(@YEAR($serial),@MONTH($serial)+7,@DAY($serial))"
  done
  for rate in 0.01 0.05 0.1; do
    for n in 12 36; do
      echo "@PMT($rate,$n,10000)"
      echo "@PV($rate,$n,-250)"
      echo "@FV($rate,$n,-250,-1000)"
      echo "@NPER($rate,-500,4000)"
    done
  done
  for key in 10 15 35 70 99 100 150; do
    echo "@VLOOKUP($key,C1..D10,2)"
    echo "@MATCH($key,C1..C10)"
    echo "@HLOOKUP($key,C1..D1,1)"
  done
} >"$work/cases.txt"

# The calls in the peer's syntax.
sed -E -e 's/\.\./:/g' -e 's/@AVG\(/@AVERAGE(/g' -e 's/@IFERR\(/@IFERROR(/g' \
  -e 's/@(PI|TRUE|FALSE|RAND|TODAY|NOW)([^A-Za-z(]|$)/@\1()\2/g' \
  -e 's/@(PI|TRUE|FALSE|RAND|TODAY|NOW)([^A-Za-z(]|$)/@\1()\2/g' -e 's/@//g' \
  "$work/cases.txt" >"$work/peer_cases.txt"

# The data rows and the formulas in column H, once in our syntax and once in the peer's.
paste -d '\t' "$work/cases.txt" "$work/peer_cases.txt" |
awk -F '\t' -v ours="$work/ours.csv" -v peer="$work/peer.csv" '
function q(s) { gsub(/"/, "\"\"", s); return "\"" s "\"" }
BEGIN {
  split("1,2,3,4,5,6,7,8,9,10", A, ",")
  split("5,,x,2.5,-3,,7,y,0,4", B, ",")
  split("-50,25.5,z,12,1E3,,0.125,-7,3,8", E, ",")
}
{
  row = NR
  data = ""
  if (row <= 10) data = A[row] "," B[row] "," row * 10 "," row * 100 "," E[row]
  else data = ",,,,"
  print data ",,," q("=" $1) > ours
  print data ",,," q("=" $2) > peer
}'

"$tool" import "$work/ours.csv" -o "$work/ours.qxs" >/dev/null
"$tool" csv "$work/ours.qxs" | tr -d '\r' | awk -F, '{ print $8 }' >"$work/ours.out"
ssconvert --export-type=Gnumeric_stf:stf_assistant -O 'format=raw separator=, quoting-mode=never' \
  "$work/peer.csv" "$work/peer.raw" 2>/dev/null
tr -d "\r" <"$work/peer.raw" | awk -F, '{ print $8 }' >"$work/peer.out"

paste -d '\t' "$work/cases.txt" "$work/ours.out" "$work/peer.out" | awk -F '\t' '
{
  total++
  f = $1; a = $2; b = $3
  if (b == "TRUE") b = 1
  if (b == "FALSE") b = 0
  if (a == "ERROR" || b ~ /^#/) {
    if (!(a == "ERROR" && b ~ /^#/)) { print "DIFF: " f ": ours " a ", peer " b; bad++ }
    next
  }
  d = a - b; if (d < 0) d = -d
  m = b < 0 ? -b : b
  if (d > 1e-9 * (m > 1 ? m : 1)) { print "DIFF: " f ": ours " a ", peer " b; bad++ }
}
END {
  printf "peer: %d calls compared with ssconvert, %d differ\n", total, bad
  exit bad > 0
}'
