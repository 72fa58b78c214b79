#!/usr/bin/env bash
# Undo and redo through the real program: Ctrl-Z takes back a cell entry, a block delete and
# a column insert, Ctrl-Y brings them back, and the changed mark follows back to the state
# last saved; Ctrl-Z with nothing to undo changes nothing.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# One window on 80 x 25: sheet row r on screen row r + 2, column A from screen column 7, B
# from 17, C from 27; status row 22 (the changed mark in column 20), message line 24.
qx_start 25 80
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

qx_type "5"
qx_keys Enter
qx_wait_at 3 7 "    5.0000"
qx_keys Right
qx_type "+A1*2"
qx_keys Enter
qx_wait_at 3 17 "   10.0000"

# Saved: the mark goes.
qx_keys M-F2
qx_wait_text 24 "File to save"
qx_type "undo.qxs"
qx_keys Enter
qx_wait_at 22 20 " "

# A new entry over A1, undone and redone; the mark follows.
qx_keys Left
qx_wait_at 22 1 "A1 Value"
qx_type "7"
qx_keys Enter
qx_wait_at 3 7 "    7.0000"
qx_wait_at 22 20 "*"
qx_keys C-z
qx_wait_at 3 7 "    5.0000"
qx_wait_at 22 20 " "
qx_keys C-y
qx_wait_at 3 7 "    7.0000"
qx_wait_at 22 20 "*"

# A block delete of A1..B1, undone: both cells are back, the formula with its value. (A new
# change afterwards drops the delete from what could be redone.)
qx_keys IC Right F10
qx_wait_text 24 "Spreadsheet, Block"
qx_keys b
qx_wait_text 24 "Copy"
qx_keys d
qx_wait_at 3 17 "          "
qx_keys C-z
qx_wait_at 3 17 "   10.0000"
qx_expect_at 3 7 "    7.0000"

# A column inserted before A (the formula follows its data to C1), undone: B1's formula is
# back in B1 referring to A1.
qx_keys F10
qx_wait_text 24 "Spreadsheet, Block"
qx_keys c
qx_wait_text 24 "Insert"
qx_keys i
qx_wait_text 24 "Insert new column before column"
qx_type "A"
qx_keys Enter
qx_wait_at 3 27 "   14.0000"
qx_keys C-z
# Autocalc is off: B1 shows again the value it showed before, from when A1 was 5.
qx_wait_at 3 17 "   10.0000"
qx_keys F5
qx_wait_text 24 "Go to cell"
qx_type "B1"
qx_keys Enter
qx_wait_at 22 1 "B1 Formula"
qx_expect_at 23 1 "A1*2 "

# Back to the saved state, then Ctrl-Z with nothing left: nothing changes.
qx_keys C-z
qx_wait_at 3 7 "    5.0000"
qx_wait_at 22 20 " "
qx_keys C-z
qx_wait_at 3 17 "          "
qx_wait_at 22 20 "*"
qx_keys C-z
qx_wait_at 3 7 "          "
qx_key_unseen C-z
qx_expect_at 3 7 "          "

qx_quit_saying_no M-x
qx_expect_exit 0
qx_finish
