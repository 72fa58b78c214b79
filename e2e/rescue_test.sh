#!/usr/bin/env bash
# A hang-up with unsaved changes: the program writes the changed sheet to unnamed-1.rescue in
# its directory, restores the terminal, names the file on standard error and ends with 129;
# the rescue file loads with the cells typed. SIGTERM does the same with 143, beside a named
# sheet's own file.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
tool="$(dirname "$QX_PROGRAM")/quorex-tool"
if [ ! -x "$tool" ]; then
  echo "skipped: no quorex-tool beside the program"
  exit 0
fi

qx_start 25 80
qx_wait_ready
qx_type "42"
qx_keys Enter
qx_wait_at 3 7 "   42.0000"
qx_keys Right
qx_wait_at 22 1 "B1 Empty"
qx_type "'kept"
qx_keys Enter
qx_wait_at 22 1 "B1 Text"
# A question waits when the hang-up comes.
qx_keys F3
qx_wait_text 24 "File to load:"
kill -HUP "$(qx_program_pid)"
qx_expect_exit 129
[ -f "$QX_TMP/unnamed-1.rescue" ] || qx_fail "no unnamed-1.rescue"
grep -qF "unnamed-1.rescue" "$QX_TMP/stderr" || qx_fail "stderr: $(cat "$QX_TMP/stderr")"
csv=$("$tool" csv "$QX_TMP/unnamed-1.rescue" 2>&1 | tr -d '\r')
[ "$csv" = "42,kept" ] || qx_fail "the rescue file holds '$csv'"

# SIGTERM on a named sheet: its rescue file goes beside it, and a name already taken gets -2.
printf 'old\n' >"$QX_TMP/work.csv"
"$tool" import "$QX_TMP/work.csv" -o "$QX_TMP/work.qxs" || qx_abort "quorex-tool import failed"
qx_start 25 80 "$QX_TMP/work.qxs"
qx_wait_ready
qx_type "7"
qx_keys Enter
qx_wait_at 3 7 "    7.0000"
touch "$QX_TMP/work.qxs.rescue"
kill -TERM "$(qx_program_pid)"
qx_expect_exit 143
csv=$("$tool" csv "$QX_TMP/work.qxs-2.rescue" 2>&1 | tr -d '\r')
[ "$csv" = "7" ] || qx_fail "no work.qxs-2.rescue: $(ls -a "$QX_TMP" | tr "\n" " ") $(cat "$QX_TMP/stderr")"
qx_finish
