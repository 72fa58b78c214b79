#!/usr/bin/env bash
# Column and row operations through the real program: a small table with a total below it,
# a row inserted above the table and a column deleted inside it; the total follows the
# table each time, and no file appears where the program runs.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# One window on 80 x 25: sheet row r on screen row r + 2, column A from screen column 7.
qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"
before=$(ls -A "$QX_TMP")

# Enters a text at a cell through Goto and waits until the status row names the cell's kind.
put() {
  qx_keys F5
  qx_wait_text 24 "Go to cell:"
  qx_type "$1"
  qx_keys Enter
  qx_wait_at 22 1 "$1 "
  qx_type "$2"
  qx_keys Enter
  qx_wait_at 22 1 "$1 $3"
}

# A1..C2 hold 1, 10, 100 and 2, 20, 200; A4 their total, A5 twice C1.
put A1 1 Value
put B1 10 Value
put C1 100 Value
put A2 2 Value
put B2 20 Value
put C2 200 Value
put A4 "+A1..C2" Formula
qx_wait_at 6 7 "  333.0000"
put A5 "+C1*2" Formula
qx_wait_at 7 7 "  200.0000"

# A row inserted above the table: the total moves down to A5 and still adds the table.
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block, Column, Row"
qx_keys R
qx_wait_text 24 "Insert, Delete"
qx_keys I
qx_wait_text 24 "Insert new row before row:"
qx_type "1"
qx_keys Enter
qx_wait_at 7 7 "  333.0000"
qx_expect_at 8 7 "  200.0000"
qx_expect_at 6 7 "          "
qx_expect_at 3 7 "          "
qx_expect_at 4 7 "    1.0000   10.0000  100.0000"

# Column B deleted: the total loses 10 and 20; A6 still doubles the 100, now in B2.
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block, Column, Row"
qx_keys C
qx_wait_text 24 "Insert, Delete, Width"
qx_keys D
qx_wait_text 24 "Column to delete:"
qx_type "B"
qx_keys Enter
qx_wait_at 7 7 "  303.0000"
qx_expect_at 8 7 "  200.0000"
qx_expect_at 4 7 "    1.0000  100.0000          "
qx_expect_at 5 7 "    2.0000  200.0000          "

# The total's formula now reads the moved block.
qx_keys F5
qx_wait_text 24 "Go to cell:"
qx_type "A5"
qx_keys Enter
qx_wait_at 22 1 "A5 Formula"
qx_expect_at 23 1 "A2..B3 "

[ "$(ls -A "$QX_TMP")" = "$before" ] ||
  qx_fail "files appeared where the program runs: $(ls -A "$QX_TMP")"

qx_keys F10
qx_wait_text 24 "Spreadsheet, Block"
qx_keys Q
deadline=$((SECONDS + QX_TIMEOUT))
while [ ! -f "$QX_TMP/exit" ] && [ "$SECONDS" -lt "$deadline" ]; do
  if qx_screen | grep -qF "Save spreadsheet"; then qx_type "n"; fi
  sleep 0.1
done
qx_expect_exit 0
qx_finish
