#!/usr/bin/env bash
# Sheet files through the real program: two files from the command line, one changed and
# saved with F2, the other changed and left to the save questions of Alt-X ("Save
# spreadsheet" Y, then "The file exists.  Overwrite it" Y, since its own file exists); both
# files are then checked byte for byte, with no temporary file left beside them.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# The sheet file magic, then last used cell A1 and the counts of widths, formats and cells.
MAGIC='Quorex V2.0 Spreadsheet\032'
EMPTY_HEADER='\001\000\001\000\000\000\000\000\000\000\000\000\000\000'
ONE_CELL_HEADER='\001\000\001\000\000\000\000\000\000\000\001\000\000\000'
# A value cell at A1: type id 1000, column 1, row 1, no error, then the 10-byte real.
A1_VALUE='\350\003\001\000\001\000\000'
FIVE='\000\000\000\000\000\000\000\240\001\100'
SEVEN='\000\000\000\000\000\000\000\340\001\100'

printf "$MAGIC$EMPTY_HEADER" >"$QX_TMP/a.qxs"
printf "$MAGIC$EMPTY_HEADER" >"$QX_TMP/b.qxs"
printf "$MAGIC$ONE_CELL_HEADER$A1_VALUE$FIVE" >"$QX_TMP/a.expected"
printf "$MAGIC$ONE_CELL_HEADER$A1_VALUE$SEVEN" >"$QX_TMP/b.expected"

# Two windows on 80 x 25: the first from row 2 (status row 11), the second from row 13
# (grid from row 14, status row 22); the second is current.
qx_start 25 80 a.qxs b.qxs
qx_wait_ready
qx_wait_text 11 "$QX_TMP/a.qxs"
qx_wait_text 22 "$QX_TMP/b.qxs"

# The second sheet: 7 in A1, then F2 writes it to its file without a question.
qx_type "7"
qx_keys Enter
qx_wait_at 14 7 "    7.0000"
qx_wait_at 22 20 "*"
qx_keys F2
qx_wait_at 22 20 " "
cmp -s "$QX_TMP/b.qxs" "$QX_TMP/b.expected" || qx_fail "F2 did not write b.qxs as expected"

# The first sheet: 5 in A1, left unsaved.
qx_keys F6
qx_wait_at 11 1 "A1 Empty"
qx_type "5"
qx_keys Enter
qx_wait_at 3 7 "    5.0000"
qx_wait_at 11 20 "*"

# Alt-X: the save question comes for the first sheet only, shown current meanwhile.
qx_keys M-x
qx_wait_text 24 "Save spreadsheet (Y/N)?"
qx_expect_at 11 1 "A1 Value"
qx_type "y"
qx_wait_text 24 "The file exists.  Overwrite it (Y/N)?"
qx_type "y"
qx_expect_exit 0

cmp -s "$QX_TMP/a.qxs" "$QX_TMP/a.expected" || qx_fail "the save question did not write a.qxs"
cmp -s "$QX_TMP/b.qxs" "$QX_TMP/b.expected" || qx_fail "b.qxs changed after its save"
if ls -A "$QX_TMP" | grep -q 'quorex-'; then qx_fail "a temporary file was left behind"; fi

qx_finish
