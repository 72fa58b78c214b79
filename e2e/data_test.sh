#!/usr/bin/env bash
# The data commands through the real program: a table pasted by the terminal as a bracketed
# paste (tmux's paste-buffer -p) fills the cells from the cursor, a mouse click sent as an SGR
# report moves the cursor, and Alt-C sends the marked block to the clipboard through OSC 52
# (tmux takes it into a paste buffer).
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

qx_tmux() { tmux -L "$QX_SOCKET" "$@"; }

# One window on 80 x 25: sheet row r on screen row r + 2, column A from screen column 7, B
# from 17; status row 22.
qx_start 25 80
qx_tmux set-option -g set-clipboard on >/dev/null
qx_wait_ready
qx_wait_at 22 1 "A1 Empty"

# A two-row table with tabs, pasted as one piece of text: no tab moves the cursor.
qx_tmux set-buffer -b table "$(printf 'Tea\t2.5\nCake\t+B1*2')"
qx_tmux paste-buffer -p -b table -t "$QX_SESSION"
qx_wait_at 3 7 "Tea       "
qx_wait_at 3 17 "    2.5000"
qx_wait_at 4 7 "Cake      "
qx_wait_at 4 17 "    5.0000"
qx_expect_at 22 1 "A1 Text"

# A click on B2 (screen column 20, row 4), sent as the SGR report a terminal sends, moves the
# cursor there; one on B1 after it.
# (send-keys -H hands the bytes to the program as they are.)
qx_bytes() { qx_tmux send-keys -t "$QX_SESSION" -H $(printf '%s' "$1" | od -An -tx1); }
qx_bytes $'\e[<0;20;4M\e[<0;20;4m'
qx_wait_at 22 1 "B2 Formula"
qx_bytes $'\e[<0;18;3M\e[<0;18;3m'
qx_wait_at 22 1 "B1 Value"

# The block B1..B2 marked from B1, copied out with Alt-C: the OSC 52 sequence reaches tmux,
# which keeps its text as a paste buffer.
_qx_clipboard_is() { [ "$(qx_tmux show-buffer 2>/dev/null)" = "$1" ]; }
qx_keys IC Down M-c
qx_wait _qx_clipboard_is "$(printf '2.5000\n5.0000')" ||
  qx_fail "the clipboard holds '$(qx_tmux show-buffer 2>/dev/null)'"

qx_quit_saying_no M-x
qx_expect_exit 0
qx_finish
