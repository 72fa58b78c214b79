#!/usr/bin/env bash
# Printing and help through the real program: a small sheet is typed and saved, then loaded
# from the command line and printed to a file with borders (the file compared byte for byte
# with the expected pages); then F1: the help file found beside the program, paged forward
# and back, and left with ESC.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
expected="$(cd "$(dirname "$0")" && pwd)/testdata/print_borders.txt"

qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

# A label in A1, a number in B2, saved as small.qxs.
qx_type "'Hello"
qx_keys Enter
qx_wait_at 3 7 "Hello     "
qx_keys Down
qx_wait_at 22 1 "A2 Empty"
qx_keys Right
qx_wait_at 22 1 "B2 Empty"
qx_type "42"
qx_keys Enter
qx_wait_at 4 17 "   42.0000"
qx_keys F2
qx_wait_text 24 "File to save:"
qx_type "small.qxs"
qx_keys Enter
qx_wait_gone "File to save"
qx_keys M-x
qx_expect_exit 0

# The sheet loaded from its file.
qx_start 25 80 small.qxs
qx_wait_ready
qx_wait_at 3 7 "Hello     "
qx_expect_at 4 17 "   42.0000"

# Spreadsheet Print to a file, not compressed, with borders.
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block"
qx_keys S
qx_wait_text 24 "Load, Save, Zap, Write, Open, Close, Next, Print"
qx_keys P
qx_wait_text 24 "File to print to (ENTER = Printer):"
qx_type "out.txt"
qx_keys Enter
qx_wait_text 24 "Compress the printing (Y/N)?"
qx_type "n"
qx_wait_text 24 "Print the borders (Y/N)?"
qx_type "y"
_printed() { [ -f "$QX_TMP/out.txt" ]; }
qx_wait _printed || qx_fail "out.txt was not written"
qx_wait_gone "Print the borders"
cmp "$QX_TMP/out.txt" "$expected" >/dev/null 2>&1 || qx_fail "out.txt differs from $expected"
qx_expect_at 3 7 "Hello     "

# F1: the help file beside the program, its first page; forward, back, leave.
qx_keys F1
qx_wait_at 1 1 "List of file QUOREX.HLP"
qx_expect_at 1 59 "Tessarine LIST V1.0"
qx_expect_at 2 1 "PGUP   PGDN    ESC"
qx_expect_at 3 1 "                     Tessarine Calc V2.0 - Help"
qx_expect_colour 5 4 "1 7" "the help text"
qx_expect_colour 3 22 "4 7" "the help heading"
qx_keys NPage
qx_wait_at 3 1 " 2. Moving around, marking a block"
qx_keys PPage
qx_wait_at 3 1 "                     Tessarine Calc V2.0 - Help"
qx_keys Escape
qx_wait_at 1 1 "Tessarine Calc V2.0"
qx_wait_at 22 1 "A1 Text"
qx_expect_at 4 17 "   42.0000"

qx_quit_saying_no M-x
qx_expect_exit 0
qx_finish
