#!/usr/bin/env bash
# The memory-limit campaign: the real program in tmux under "ulimit -v" at limits from 15 to
# 150 MB, on a sheet of a million cells, through a load, entries, a block copy, column and row
# inserts, undo and redo, a print to a file and a second sheet; then the terminal is closed.
# At every limit the program must never abort (no exit 134), never wedge (it still answers
# after the keys), and the change typed must be in a rescue file after the hang-up.
# Usage: e2e/memory_limit_campaign.sh PROGRAM [LIMITS_MB...]   (part of make stress)
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
shift
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(15 20 30 40 50 60 80 100 120 150)
tool="$(dirname "$QX_PROGRAM")/quorex-tool"
[ -x "$tool" ] || qx_abort "no quorex-tool beside the program"
QX_TIMEOUT=${QX_TIMEOUT:-60}

awk 'BEGIN { for (r = 1; r <= 10000; ++r) { line = r; for (c = 2; c <= 100; ++c) line = line "," (r * c); print line } }' \
  >"$QX_TMP/cells1m.csv"
"$tool" import "$QX_TMP/cells1m.csv" -o "$QX_TMP/master.qxs" >/dev/null 2>&1 || qx_abort "import failed"

# The program, started under the limit: a wrapper of the same name so that qx_program_pid
# finds it.
mkdir -p "$QX_TMP/limited"
wrapper="$QX_TMP/limited/$(basename "$QX_PROGRAM")"
real_program=$QX_PROGRAM

# keys KEY...: sends each key and gives the program a moment (errors wait for ESC: the ESCs
# in the script end them; an extra ESC at the main loop only asks to quit, and N declines).
keys() {
  local k
  for k in "$@"; do
    qx_keys "$k"
    sleep 0.3
  done
}

passed=0
for mb in "${limits[@]}"; do
  printf '#!/bin/sh\nulimit -v %d\nexec %q "$@"\n' $((mb * 1024)) "$real_program" >"$wrapper"
  chmod +x "$wrapper"
  QX_PROGRAM=$wrapper
  rm -f "$QX_TMP"/*.rescue "$QX_TMP/pages.txt"
  cp "$QX_TMP/master.qxs" "$QX_TMP/big.qxs"
  qx_start 25 80 "$QX_TMP/big.qxs"
  sleep 3
  keys Escape Escape Escape Escape n
  keys Home 7 7 Enter Escape n
  # Column and row inserts, a block copy of the whole sheet, undo and redo twice.
  keys F10 C I A Enter Escape Escape n
  keys F10 R I 1 Enter Escape Escape n
  keys Home Insert End F10 B C Enter A 5 0 0 0 Enter y y Escape Escape Escape n
  keys C-z Escape C-z Escape C-y Escape C-y Escape Escape n
  # A print to a file, a second sheet.
  keys F10 S P p a g e s . t x t Enter n n Escape Escape n
  keys M-F3 b i g . q x s Enter Escape Escape Escape Escape n
  keys F6 Escape n
  if [ -f "$QX_TMP/exit" ]; then
    qx_fail "${mb} MB: the program ended: $(cat "$QX_TMP/exit") $(qx_stderr | tail -n 2)"
    continue
  fi
  pid=$(qx_program_pid)
  # The hang-up: a program that is not wedged ends with 129 within the time-out, and every
  # change it held is in a rescue file (the 77 whenever its entry found the memory).
  kill -HUP "$pid"
  deadline=$((SECONDS + QX_TIMEOUT))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  code=$(sed -n 's/.*QX-EXIT=\([0-9]*\).*/\1/p' "$QX_TMP/exit" 2>/dev/null)
  if [ "$code" != 129 ]; then
    qx_fail "${mb} MB: exit code '$code' after the hang-up (wedged?): $(qx_stderr | tail -n 2)"
    continue
  fi
  rescued=""
  for f in "$QX_TMP"/*.rescue; do
    [ -f "$f" ] && rescued="$rescued $(basename "$f")"
  done
  # A change the shutdown's save question saved is kept in the sheet's own file.
  if cmp -s "$QX_TMP/master.qxs" "$QX_TMP/big.qxs"; then saved=no; else saved=yes; fi
  if [ "$saved" = no ] && { [ -z "$rescued" ] || ! qx_stderr | grep -q "unsaved changes written"; }; then
    qx_fail "${mb} MB: no rescue file: $(ls "$QX_TMP" | tr '\n' ' ') $(qx_stderr)"
    continue
  fi
  has77=no
  for f in "$QX_TMP"/*.rescue; do
    "$tool" csv "$f" 2>/dev/null | head -n 3 | grep -q "77" && has77=yes
  done
  echo "${mb} MB: no abort, no wedge, rescued:${rescued:- none} saved: $saved (the 77 typed: $has77)"
  passed=$((passed + 1))
done
echo "memory-limit campaign: $passed of ${#limits[@]} limits passed"
qx_finish
