#!/usr/bin/env bash
# The sheet on screen as the cursor keys move it: the cell cursor and the status row follow
# the keys, the window scrolls by one row or column when the cursor leaves it and turns a
# page with PgDn and Ctrl-Right, Ins marks a block that follows the cursor, and the window
# keys open, cycle and close stacked windows.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# PC colours of a cell: 15 3 (white on cyan) for the cursor and the marked block, 15 0 for
# an ordinary empty cell.
HIGHLIGHT="15 3"
PLAIN="15 0"

# One window on 80 x 25: column letters on row 2, cell rows 3-21, status row 22.
qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

# Moves inside the window: only the cursor cell is highlighted. Each key is sent once the
# previous one showed on the status row, so that every step's screen is checked.
qx_step Down 22 1 "A2 Empty"
qx_step Down 22 1 "A3 Empty"
qx_step Down 22 1 "A4 Empty"
qx_step Right 22 1 "B4 Empty"
qx_step Right 22 1 "C4 Empty"
qx_expect_colour 6 27 "$HIGHLIGHT" "cursor on C4"
qx_expect_colour 3 7 "$PLAIN" "A1 after the cursor left"

# Down past the bottom row scrolls one row: the window then shows rows 2 to 20.
for row in $(seq 5 20); do qx_step Down 22 1 "C$row Empty"; done
qx_expect_at 3 1 "2     "
qx_expect_at 21 1 "20    "
qx_expect_colour 21 27 "$HIGHLIGHT" "cursor on C20"

# Right past column G scrolls one column: B to H.
for column in D E F G H; do qx_step Right 22 1 "${column}20 Empty"; done
qx_expect_at 2 7 "    B     "
qx_expect_at 2 67 "    H     "
qx_expect_colour 21 67 "$HIGHLIGHT" "cursor on H20"
qx_expect_colour 21 57 "$PLAIN" "G20 after the scroll"

# PgDn: the new cursor row becomes the window's top row.
qx_step PageDown 22 1 "H39 Empty"
qx_expect_at 3 1 "39    "

# Ctrl-Right: the window starts at the column after its right column.
qx_step C-Right 22 1 "I39 Empty"
qx_expect_at 2 7 "    I     "

# Home, then Tab: six columns to the right, the second time with scrolling.
qx_step Home 22 1 "A1 Empty"
qx_expect_at 2 7 "    A     "
qx_expect_at 3 1 "1     "
qx_step Tab 22 1 "G1 Empty"
qx_step Tab 22 1 "M1 Empty"
qx_expect_at 2 7 "    G     "
qx_step BTab 22 1 "G1 Empty"
qx_step BTab 22 1 "A1 Empty"
qx_expect_at 2 7 "    A     "

# Ins at B2, then Right, Right, Down: the block B2..D3 is highlighted.
qx_step Down 22 1 "A2 Empty"
qx_step Right 22 1 "B2 Empty"
# Ins draws nothing until the cursor moves: wait until the program has taken it.
qx_key_unseen IC
qx_step Right 22 1 "C2 Empty"
qx_step Right 22 1 "D2 Empty"
qx_step Down 22 1 "D3 Empty"
for cell in "4 17" "4 27" "4 37" "5 17" "5 27" "5 37"; do
  qx_expect_colour $cell "$HIGHLIGHT" "block cell at $cell"
done
qx_expect_colour 4 47 "$PLAIN" "E2 outside the block"
qx_expect_colour 6 17 "$PLAIN" "B4 outside the block"
# Left of the first corner: the block is cancelled.
qx_step Left 22 1 "C3 Empty"
qx_step Left 22 1 "B3 Empty"
qx_step Left 22 1 "A3 Empty"
qx_expect_colour 4 17 "$PLAIN" "B2 after the block was cancelled"

# Windows: F10, S, O, N opens a second, empty sheet below the first; F6 goes back to the
# first; F4 closes it and the remaining sheet fills the screen again.
qx_step F10 24 1 "Spreadsheet, Block"
qx_step S 24 1 "Load, Save, Zap"
qx_step O 24 1 "Load, New"
qx_step N 13 1 "2"
qx_expect_at 2 1 "1 "
qx_expect_at 11 1 "A3 Empty"
qx_expect_at 22 1 "A1 Empty"
qx_step F6 2 1 "1♦"
qx_expect_at 13 1 "2 "
qx_step F4 13 1 "11    "
qx_expect_at 22 1 "A1 Empty"
qx_expect_at 2 1 "1♦"

qx_keys M-x
qx_expect_exit 0
qx_finish
