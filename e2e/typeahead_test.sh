#!/usr/bin/env bash
# Keys typed ahead of the screen: a burst of entries and moves sent at once, and a pasted
# column of numbers, are each read in order (also with automatic recalculation on), so every
# cell is stored.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# One window on 80 x 25: sheet row r on screen row r + 2, column A from screen column 7,
# B from 17; status row 22.
qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

# A burst: three entries with the moves between them in one write.
qx_keys 1 Enter Down 2 Enter Down 3 Enter
qx_wait_at 22 1 "A3 Value"
qx_expect_at 3 7 "    1.0000"
qx_expect_at 4 7 "    2.0000"
qx_expect_at 5 7 "    3.0000"

# Automatic recalculation on, then a column of numbers sent at once, as a paste sends it,
# into B: every entry recalculates the formula in C1 on its way.
qx_keys Home Right Right
qx_wait_at 22 1 "C1 Empty"
qx_type "+B1+B2+B3+B4"
qx_keys Enter
qx_wait_at 22 1 "C1 Formula"
qx_keys F8 Left
qx_wait_at 22 1 "B1 Empty"
qx_keys 10 Enter Down 20 Enter Down 30 Enter Down 40 Enter
qx_wait_at 22 1 "B4 Value"
qx_expect_at 3 17 "   10.0000"
qx_expect_at 6 17 "   40.0000"
qx_wait_at 3 27 "  100.0000"

# Alt-X, and no to the save question.
qx_keys M-x
qx_wait_text 24 "Save spreadsheet (Y/N)?"
qx_type "n"
qx_expect_exit 0
qx_finish
