#!/usr/bin/env bash
# The tool and the program agree: a CSV imported by quorex-tool (which sits beside the
# program in the build) loads in the real program showing the values the CSV held, its
# formula computed, its label with an accented letter and its repeat cell; the tool's CSV of
# that file gives the values back.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
tool=$(dirname "$QX_PROGRAM")/quorex-tool
[ -x "$tool" ] || qx_abort "quorex-tool is not built beside the program"

printf 'Item,Amount\r\nRent,1200\r\nFood,-350.25\r\nTotal,=B2+B3\r\ncaf\303\251,\\-\r\n' \
  >"$QX_TMP/in.csv"
"$tool" import "$QX_TMP/in.csv" -o "$QX_TMP/budget.qxs" || qx_abort "the import failed"

# One window on 80 x 25: column letters on row 2, sheet row 1 on screen row 3.
qx_start 25 80 budget.qxs
qx_wait_ready
qx_wait_text 3 "Item      Amount"
qx_wait_text 4 "Rent       1200.0000"
qx_wait_text 5 "Food       -350.2500"
qx_wait_text 6 "Total       849.7500"
qx_wait_text 7 "café      ----------"
qx_quit_saying_no

expected=$(printf 'Item,Amount\r\nRent,1200\r\nFood,-350.25\r\nTotal,849.75\r\ncaf\303\251,\r\n')
actual=$("$tool" csv "$QX_TMP/budget.qxs")
[ "$actual" = "$expected" ] || qx_fail "the tool's CSV of the imported sheet: $actual"

qx_finish
