#!/usr/bin/env bash
# The command line of the real program: --help and --version print and end without a
# terminal, an unknown option ends with its usage on standard error and exit code 2, "--"
# ends the options (a file named --help opens); data piped in, given as "-" or redirected
# from a file open in an unnamed sheet while the keys come from the terminal, and F2 then
# asks for a name.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
tool=$(dirname "$QX_PROGRAM")/quorex-tool
[ -x "$tool" ] || qx_abort "quorex-tool is not built beside the program"
real=$QX_PROGRAM

# The flags, with neither standard input nor output a terminal.
out=$("$real" --help </dev/null 2>"$QX_TMP/err"); rc=$?
[ "$rc" = 0 ] || qx_fail "--help: exit code $rc"
[[ "$out" == "Usage: quorex "* ]] || qx_fail "--help printed: $out"
[ -s "$QX_TMP/err" ] && qx_fail "--help wrote to standard error"
out=$("$real" --version </dev/null 2>/dev/null); rc=$?
[ "$rc" = 0 ] || qx_fail "--version: exit code $rc"
[ "$out" = "quorex (Tessarine Calc) 2.0" ] || qx_fail "--version printed: $out"
out=$("$real" --bogus a.qxs </dev/null 2>"$QX_TMP/err"); rc=$?
[ "$rc" = 2 ] || qx_fail "an unknown option: exit code $rc"
[ -z "$out" ] || qx_fail "an unknown option wrote to standard output: $out"
head -n 1 "$QX_TMP/err" | grep -qF "quorex: unknown option --bogus" ||
  qx_fail "an unknown option's message: $(head -n 1 "$QX_TMP/err")"
grep -qF "Usage: quorex " "$QX_TMP/err" || qx_fail "an unknown option shows no usage"

printf 'Item,Amount\r\nRent,1200\r\n' >"$QX_TMP/in.csv"
"$tool" import "$QX_TMP/in.csv" -o "$QX_TMP/data.qxs" || qx_abort "the import failed"
cp "$QX_TMP/data.qxs" "$QX_TMP/--help"

# "--" ends the options: the file named --help opens.
qx_start 25 80 -- --help
qx_wait_ready
qx_wait_text 3 "Item      Amount"
qx_wait_text 22 "/--help"
qx_quit_saying_no M-x
qx_expect_exit 0

# check_piped HOW: the program started through a wrapper that gives it the data as HOW says
# (pipe, dash, redirect) shows them in an unnamed, changed sheet; F2 asks for a name and
# saves there; the keys all came from the terminal.
check_piped() {
  local how=$1
  {
    echo "#!/bin/sh"
    case $how in
      pipe) echo "cat $(printf '%q' "$QX_TMP/data.qxs") | $(printf '%q' "$real") \"\$@\"" ;;
      dash) echo "cat $(printf '%q' "$QX_TMP/data.qxs") | $(printf '%q' "$real") - \"\$@\"" ;;
      redirect) echo "$(printf '%q' "$real") \"\$@\" < $(printf '%q' "$QX_TMP/data.qxs")" ;;
    esac
  } >"$QX_TMP/wrapper"
  chmod +x "$QX_TMP/wrapper"
  QX_PROGRAM=$QX_TMP/wrapper
  rm -f "$QX_TMP/saved-$how.qxs"
  qx_start 25 80
  qx_wait_ready
  qx_wait_text 3 "Item      Amount"
  qx_wait_text 4 "Rent       1200.0000"
  qx_expect_at 22 22 "No file"
  qx_keys F2
  qx_wait_text 24 "File to save"
  qx_type "saved-$how.qxs"
  qx_keys Enter
  qx_wait _qx_screen_has "/saved-$how.qxs" || qx_fail "$how: the saved name is not shown"
  qx_keys M-x
  qx_expect_exit 0
  cmp -s "$QX_TMP/saved-$how.qxs" "$QX_TMP/data.qxs" ||
    qx_fail "$how: the saved sheet differs from the data piped in"
  QX_PROGRAM=$real
}
check_piped pipe
check_piped dash
check_piped redirect

# CSV piped in: printf 'a,b\n1,2\n' | quorex shows the cells; F2 then asks for a name, and a
# name ending in .csv writes CSV after the values-only question.
{
  echo "#!/bin/sh"
  echo "printf 'a,b\\n1,2\\n' | $(printf '%q' "$real") \"\$@\""
} >"$QX_TMP/wrapper"
chmod +x "$QX_TMP/wrapper"
QX_PROGRAM=$QX_TMP/wrapper
qx_start 25 80
qx_wait_ready
qx_wait_text 3 "a         b"
qx_wait_text 4 "1.0000    2.0000"
qx_expect_at 22 22 "No file"
qx_keys F2
qx_wait_text 24 "File to save"
qx_type "piped.csv"
qx_keys Enter
qx_wait_text 24 "CSV keeps values only: save anyway (Y/N)?"
qx_type "y"
qx_wait _qx_screen_has "/piped.csv" || qx_fail "the CSV's name is not shown"
qx_keys M-x
qx_expect_exit 0
[ "$(cat "$QX_TMP/piped.csv")" = "$(printf 'a,b\r\n1,2\r')" ] ||
  qx_fail "the piped CSV saved as: $(od -c "$QX_TMP/piped.csv" | head -n 3)"
QX_PROGRAM=$real

qx_finish
