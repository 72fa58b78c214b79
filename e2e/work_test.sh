#!/usr/bin/env bash
# Working in a sheet through the real program: typing a number, a label, a formula and a
# formula that does not parse (put back into the editor at the error), marking a block and
# copying it through the menus with its formula following, and quitting from the main menu.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# One window on 80 x 25: cell rows 3-21 (sheet row r on screen row r + 2), column A from
# screen column 7, B from 17, C from 27, D from 37; status row 22, contents row 23, message
# line 24, bottom row 25.
qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

# A number: right-justified with 4 decimals; the contents row shows 8.
qx_type "5"
qx_wait_at 24 1 "5 "
qx_keys Enter
qx_wait_at 3 7 "    5.0000"
qx_wait_at 22 1 "A1 Value"
qx_expect_at 23 1 "5.00000000 "
qx_expect_at 22 20 "*"

# A label, without its apostrophe.
qx_keys Right
qx_wait_at 22 1 "B1 Empty"
qx_type "'Hello"
qx_keys Enter
qx_wait_at 3 17 "Hello     "
qx_wait_at 22 1 "B1 Text"

# A formula: its value in the grid, its text on the contents row.
qx_keys Right
qx_wait_at 22 1 "C1 Empty"
qx_type "+A1*2"
qx_keys Enter
qx_wait_at 3 27 "   10.0000"
qx_wait_at 22 1 "C1 Formula"
qx_expect_at 23 1 "A1*2 "

# A formula that does not parse: the message waits for ESC, then the text is edited again
# with the cursor at the end, where the closing parenthesis goes.
qx_keys Right
qx_wait_at 22 1 "D1 Empty"
qx_type "(1"
qx_keys Enter
qx_wait_text 25 "Expected operator or closed paren. Press ESC."
qx_keys Escape
qx_wait_gone "Press ESC."
qx_wait_at 24 1 "(1 "
qx_type ")"
qx_keys Enter
qx_wait_at 3 37 "    1.0000"
qx_wait_at 22 1 "D1 Value"
# ESC in the editor leaves the cell as it was.
qx_type "9"
qx_wait_at 24 1 "9 "
qx_keys Escape
qx_wait_at 24 1 "        "
qx_expect_at 3 37 "    1.0000"

# Mark A1..C1 and copy it to A3 through the menus; the formula follows the copy.
qx_keys Home
qx_wait_at 22 1 "A1 Value"
# Ins draws nothing until the cursor moves: wait until the program has taken it.
qx_key_unseen IC
qx_keys Right
qx_wait_at 22 1 "B1 Text"
qx_keys Right
qx_wait_at 22 1 "C1 Formula"
qx_expect_colour 3 17 "15 3" "B1 in the marked block"
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block, Column, Row, Format, Goto, Edit, Options, Quit"
qx_keys B
qx_wait_text 24 "Copy, Delete, Format, Restore default format"
qx_keys C
qx_wait_text 24 "Copy to cell:"
qx_type "A3"
qx_keys Enter
qx_wait_text 24 "Copy formula columns literally (Y/N)?"
qx_type "n"
qx_wait_text 24 "Copy formula rows literally (Y/N)?"
qx_type "n"
qx_wait_at 5 7 "    5.0000Hello        10.0000"
qx_expect_at 24 1 "                                        "
qx_keys Down
qx_wait_at 22 1 "C2 Empty"
qx_keys Down
qx_wait_at 22 1 "C3 Formula"
qx_expect_at 23 1 "A3*2 "
# The block is unmarked: A1 shows in the plain colours again.
qx_expect_colour 3 7 "11 0" "A1 after the copy"

# Quit from the main menu: no quit question (a save question, where there is one, is
# answered no).
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block"
qx_quit_saying_no Q
qx_expect_exit 0
qx_finish
