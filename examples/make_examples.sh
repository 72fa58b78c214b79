#!/usr/bin/env bash
# Makes the example sheets with quorex-tool from the CSV written here:
#   budget.qxs  a household budget for three months, with row and column totals
#   loan.qxs    a loan paid back in 12 monthly instalments, with @ROUND and powers
# Usage: examples/make_examples.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build}/quorex-tool
csv=$(mktemp -d "${TMPDIR:-/tmp}/quorex-examples.XXXXXX")
trap 'rm -rf "$csv"' EXIT

# Blocks stand for their sums: =B3..D3 adds the three months of a row.
cat >"$csv/budget.csv" <<'CSV'
Household budget,,,,
,Jan,Feb,Mar,Total
Rent,1200,1200,1200,=B3..D3
Food,350.5,362.25,340,=B4..D4
Power,88.2,92.4,79.9,=B5..D5
Phone,45,45,45,=B6..D6
\-,\-,\-,\-,\-
Total,=B3..B6,=C3..C6,=D3..D6,=E3..E6
CSV

# The instalment: P * r / (1 - (1 + r)^-n) for the monthly rate r, rounded to cents (in
# steps, since a formula's parser stack holds ten entries); each month pays the interest on
# the balance before it and the rest of the instalment off the balance, the last month the
# whole balance left. Amounts are rounded to cents where they are made.
{
  echo "Loan,10000"
  echo "Rate a year,0.06"
  echo "Months,12"
  echo "Monthly rate,=B2/12"
  echo "Factor,=1-(1+B4)^-B3"
  echo "Instalment,=@ROUND(B1*B4/B5*100)/100"
  echo ""
  echo "Month,Interest,Paid off,Balance"
  echo "0,,,=B1"
  for m in $(seq 1 12); do
    row=$((m + 9))
    prev=$((row - 1))
    if [ "$m" -lt 12 ]; then paid="=@ROUND((B6-B$row)*100)/100"; else paid="=D$prev"; fi
    echo "$m,=@ROUND(D$prev*B4*100)/100,$paid,=@ROUND((D$prev-C$row)*100)/100"
  done
  echo "\\=,\\=,\\=,\\="
  echo "Total,=@ROUND(B10..B21*100)/100,=C10..C21,"
} >"$csv/loan.csv"

for sheet in budget loan; do
  "$tool" import "$csv/$sheet.csv" -o "$here/$sheet.qxs"
done
