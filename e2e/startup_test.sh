#!/usr/bin/env bash
# The program's first screen, its quit keys and its exit code, on a terminal of 80 x 25 and on
# larger ones: the title, the "Memory: " label and the legend in their colours; Alt-X and
# ESC then "y" end it with exit code 0 and the terminal restored; ESC then ESC keeps it
# running with blanks where the question was; Ctrl-C does not stop it and SIGTERM leaves the
# terminal restored; a terminal too small gets a notice, and a size change lays the screen
# out again.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# PC colours: 0 black, 1 blue, 10 light green, 11 light cyan, 14 yellow, 15 white.
LEGEND=" F2-Save F3-Load F7-Formula F8-AutoCalc F9-Recalc F10-Menu Ins-Block Alt-X-Exit"

# check_first_screen ROWS COLUMNS: the title line, the legend and the one window.
check_first_screen() {
  local rows=$1 columns=$2
  qx_wait_ready
  qx_wait_at "$rows" 1 "$LEGEND"
  qx_expect_at 1 1 "Tessarine Calc V2.0"
  qx_expect_colour 1 1 "10 0" "title"
  qx_expect_at 1 $((columns - 13)) "Memory: "
  qx_expect_colour 1 $((columns - 13)) "10 0" "memory label"
  # The free-memory figure: right-justified in 6 positions at columns - 5, in white.
  local figure
  figure=$(qx_text_at 1 $((columns - 5)) 6)
  [[ "$figure" =~ ^\ *[0-9]+[KMG]?$ ]] || qx_fail "free-memory figure '$figure'"
  qx_expect_colour 1 "$columns" "15 0" "free-memory figure"
  qx_expect_colour "$rows" 2 "11 1" "legend key name"
  qx_expect_colour "$rows" 4 "14 1" "legend description"
  qx_expect_colour "$rows" "$columns" "14 1" "legend row"
  # One empty sheet: letters on row 2, row numbers from row 3, the status row above the
  # contents row, which ends just above the message line.
  qx_expect_at 2 1 "1"
  qx_expect_at 2 7 "    A     "
  qx_expect_at 3 1 "1 "
  qx_expect_at $((rows - 3)) 1 "A1 Empty"
  qx_expect_at $((rows - 3)) 22 "No file"
  qx_expect_colour 3 7 "15 3" "cell cursor"
}

# 80 x 25: the first screen, then Alt-X.
qx_start 25 80
check_first_screen 25 80
qx_keys M-x
qx_expect_exit 0

# ESC, then "y": the question on the message line, then the end.
qx_start 25 80
qx_wait_ready
qx_keys Escape
qx_wait_at 24 1 "Do you really want to quit? "
qx_expect_colour 24 1 "10 0" "quit question"
qx_keys y
qx_expect_exit 0

# ESC, then ESC: the program keeps running; 28 blanks stand where the question was.
qx_start 25 80
qx_wait_ready
qx_keys Escape
qx_wait_at 24 1 "Do you really want to quit? "
qx_keys Escape
qx_wait_gone "Do you really want to quit?"
qx_expect_at 24 1 "                            "
qx_expect_colour 24 1 "10 0" "blanks of the question"
qx_still_running
# Ctrl-C is a key like any other (ignored by the main loop): it does not stop the program.
# Nothing shows that Ctrl-C was read: wait until the program has taken it.
qx_key_unseen C-c
qx_step Down 22 1 "A2 Empty"
qx_still_running
qx_keys M-x
qx_expect_exit 0

# SIGTERM ends the program with the terminal restored (where pgrep can find its process).
if command -v pgrep >/dev/null 2>&1; then
  qx_start 25 80
  qx_wait_ready
  pid=$(qx_program_pid)
  if [ -n "$pid" ]; then
    kill -TERM "$pid"
    qx_expect_exit 143
  else
    qx_fail "the program's process was not found"
  fi
fi

# A larger terminal: the screen follows its size.
qx_start 40 132
check_first_screen 40 132
qx_expect_at 2 77 "    H     "
qx_keys M-x
qx_expect_exit 0

# Command-line names are taken (up to five): one window each, the fifth current.
for name in one two three four five six seven; do
  printf 'Quorex V2.0 Spreadsheet\032\001\000\001\000\000\000\000\000\000\000\000\000\000\000' \
    >"$QX_TMP/$name"
done
qx_start 25 80 one two three four five six seven
qx_wait_ready
qx_wait_at 18 1 "5"
qx_expect_at 2 1 "1"
qx_expect_at 6 1 "2"
qx_expect_at 14 1 "4"
qx_keys M-x
qx_expect_exit 0

# Without a UTF-8 locale the program runs all the same.
QX_LANG=C qx_start 25 80
check_first_screen 25 80
qx_keys M-x
qx_expect_exit 0

# A terminal smaller than 80 x 25 gets the notice; at full size again, the whole screen.
qx_start 20 60
qx_wait_text 20 "needs a terminal of at least 80 x 25"
qx_still_running
qx_resize 25 80
qx_wait_at 25 1 "$LEGEND"
qx_wait_at 22 1 "A1 Empty"
qx_expect_at 1 67 "Memory: "
qx_keys M-x
qx_expect_exit 0

# A wider terminal while running: the windows are laid out again and the screen redrawn.
qx_start 25 80
qx_wait_ready
qx_resize 25 100
qx_wait_at 1 87 "Memory: "
qx_wait_at 2 87 "    I     "
qx_expect_at 25 1 "$LEGEND"
qx_keys M-x
qx_expect_exit 0

qx_finish
