#!/usr/bin/env bash
# The memory-limit campaign: the real program in tmux under "ulimit -v" at limits from 15 to
# 150 MB, on a sheet of a million cells, through a load, a label entry, column and row
# inserts, a block copy of the whole sheet, undo and redo twice, a print to a file, a second
# sheet and a label entry in it; then the terminal hangs up.
#
# Every key is sent once the program waits for a key (asleep in poll) and is followed until
# it waits again, so no key is typed ahead into a long command and none lands on a question
# it was not meant for. After every command ESCs bring the program back to its main loop (an
# error line, a prompt or a menu each take one); no key the script sends answers a save
# question. At every limit the program must never abort, never wedge (it takes every key and
# ends with 129 after the hang-up), and every label shown in its cell on the screen after its
# entry must be in the sheet's own file or in a rescue file.
#
# Usage: e2e/memory_limit_campaign.sh PROGRAM [LIMITS_MB...]   (part of make stress)
#   QX_CAMPAIGN_ROWS   rows of 100 numbers in the sheet (default 10000: a million cells)
#   QX_CAMPAIGN_TRACE  set: the top and bottom rows of the screen after every command
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
shift
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(15 20 30 40 50 60 80 100 120 150)
tool="$(dirname "$QX_PROGRAM")/quorex-tool"
[ -x "$tool" ] || qx_abort "no quorex-tool beside the program"
rows=${QX_CAMPAIGN_ROWS:-10000}
# A command on a million cells under a tight limit may work long: the wait for a key.
QX_TIMEOUT=${QX_TIMEOUT:-120}

awk -v rows="$rows" 'BEGIN { for (r = 1; r <= rows; ++r) { line = r; for (c = 2; c <= 100; ++c) line = line "," (r * c); print line } }' \
  >"$QX_TMP/cells.csv"
"$tool" import "$QX_TMP/cells.csv" -o "$QX_TMP/master.qxs" >/dev/null 2>&1 || qx_abort "import failed"

# The program, started under the limit: a wrapper of the same name so that qx_program_pid
# finds it.
mkdir -p "$QX_TMP/limited"
wrapper="$QX_TMP/limited/$(basename "$QX_PROGRAM")"
real_program=$QX_PROGRAM

pid=""
trouble=""

# Waits until the program waits for a key (asleep in poll); false when it ended or the
# time-out passed (wedged or working on).
idle() {
  local deadline=$((SECONDS + QX_TIMEOUT))
  while ! _qx_sleeps_in_poll "$pid"; do
    [ -f "$QX_TMP/exit" ] && return 1
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# press KEY...: sends each key once the program waits, and waits until it has read it and
# waits again. Sets `trouble` (and sends nothing more) when the program ended or did not take
# a key within the time-out.
press() {
  local k before deadline
  for k in "$@"; do
    [ -n "$trouble" ] && return
    if ! idle; then
      trouble="the program does not wait for a key before $k"
      return
    fi
    before=$(_qx_bytes_read "$pid")
    qx_keys "$k"
    deadline=$((SECONDS + QX_TIMEOUT))
    until _qx_read_and_waiting "$pid" "$before"; do
      if [ -f "$QX_TMP/exit" ] || [ $SECONDS -ge $deadline ]; then
        trouble="the program did not take the key $k"
        return
      fi
      sleep 0.05
    done
    # A lone ESC is told from a sequence by a pause: none follows at once.
    [ "$k" = Escape ] && sleep ${QX_ESC_PAUSE:-0.1}
    if [ -n "${QX_CAMPAIGN_TRACE:-}" ]; then echo "KEY $k: $(qx_screen | sed -n '22,25p' | tr -s ' ' | tr '\n' '|')" >&2; fi
  done
}

# press_and_stop KEY: sends the key that starts a long command (a print of many pages) and,
# a moment later, the ESC that stops it between pages; then waits until the program waits.
press_and_stop() {
  [ -n "$trouble" ] && return
  if ! idle; then
    trouble="the program does not wait for a key before $1"
    return
  fi
  qx_keys "$1"
  sleep 1
  qx_keys Escape
  sleep 0.1
  idle || trouble="the program does not stop at ESC after $1"
}

# Back to the main loop from wherever the command stopped: ESC ends an error line, a question,
# a prompt or a menu level; in the main loop it asks "Do you really want to quit?", which N
# answers. That question is the only one the script answers N to without knowing it is there.
to_main() {
  local i
  for ((i = 0; i < 8; i++)); do
    [ -n "$trouble" ] && return
    if qx_screen | grep -qF "Do you really want to quit?"; then
      press n
      if [ -n "${QX_CAMPAIGN_TRACE:-}" ]; then qx_screen | sed -n '1,4p;22,25p' >&2; fi
      return
    fi
    press Escape
    if [ -n "${QX_CAMPAIGN_TRACE:-}" ]; then echo "ESC: $(qx_screen | sed -n '22,25p' | tr -s ' ')" >&2; fi
  done
  [ -n "$trouble" ] || trouble="ESC does not lead back to the main loop"
}

# label TEXT [KEY...]: types a label into the cell the keys move to from Home and tells
# whether the window then shows it.
label() {
  local text=$1
  shift
  press Home "$@" "'"
  local i
  for ((i = 0; i < ${#text}; i++)); do press "${text:i:1}"; done
  press Enter
  to_main
  [ -z "$trouble" ] && qx_screen | sed -n '3,21p' | grep -q "$text"
}

# The CSV texts of every rescue file and of the sheet's own file.
kept_texts() {
  local f
  for f in "$QX_TMP"/*.rescue "$QX_TMP/big.qxs"; do
    [ -f "$f" ] && "$tool" csv "$f" 2>/dev/null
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
  trouble=""
  pid=""
  deadline=$((SECONDS + 10))
  while [ -z "$pid" ] && [ ! -f "$QX_TMP/exit" ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.1
    pid=$(qx_program_pid)
  done
  [ -n "$pid" ] || trouble="the program did not start"
  shown=()
  to_main
  if label KEPT; then shown+=(KEPT); fi
  # Column and row inserts, a block copy of the whole sheet, undo and redo twice.
  press F10 C I A Enter
  to_main
  press F10 R I 1 Enter
  to_main
  press Home Insert End F10 B C A 5 0 0 0 Enter y y
  to_main
  for k in C-z C-z C-y C-y; do
    press "$k"
    to_main
  done
  # A print to a file, a second sheet and a label in it.
  press F10 S P p a g e s . t x t Enter n
  press_and_stop n
  to_main
  press M-F3 b i g . q x s Enter
  to_main
  press F6
  to_main
  # In A3: the first label is in A1, B1, A2 or B2 by now (the inserts move it), and the
  # current sheet is the first one again when the second could not be loaded.
  if label SECOND Down Down; then shown+=(SECOND); fi
  if [ -n "$trouble" ]; then
    qx_fail "${mb} MB: $trouble: $(cat "$QX_TMP/exit" 2>/dev/null) $(qx_stderr | tail -n 2)"
    qx_dump
    continue
  fi
  # The hang-up: a program that is not wedged ends with 129 within the time-out, and every
  # label it showed is in a rescue file or in the sheet's file.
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
  texts=$(kept_texts)
  lost=""
  for text in "${shown[@]}"; do
    grep -q "$text" <<<"$texts" || lost="$lost $text"
  done
  if [ -n "$lost" ]; then
    qx_fail "${mb} MB: lost:$lost (rescued:${rescued:- none}) $(qx_stderr)"
    continue
  fi
  echo "${mb} MB: no abort, no wedge; labels shown: ${shown[*]:-none} (all kept); rescued:${rescued:- none}"
  passed=$((passed + 1))
done
echo "memory-limit campaign: $passed of ${#limits[@]} limits passed"
qx_finish
