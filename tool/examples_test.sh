#!/usr/bin/env bash
# The example sheets load and compute what they are for: the budget's totals, the loan paid
# off to a balance of 0.
# Usage: tool/examples_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
tool=$1/quorex-tool
examples=$2/examples
failures=0
expect() {
  local sheet=$1 row=$2 want=$3
  local got
  got=$("$tool" csv "$examples/$sheet" | sed -n "${row}p" | tr -d '\r')
  if [ "$got" != "$want" ]; then
    echo "FAIL: $sheet row $row: expected '$want', got '$got'" >&2
    failures=$((failures + 1))
  fi
}
expect budget.qxs 3 "Rent,1200,1200,1200,3600"
expect budget.qxs 8 "Total,1683.7,1699.65,1664.9,5048.25"
expect loan.qxs 6 "Instalment,860.66,,"
expect loan.qxs 21 "12,4.28,856.42,0"
expect loan.qxs 23 "Total,327.96,10000,"
[ "$failures" -eq 0 ] && echo "examples: all checks passed"
exit "$failures"
