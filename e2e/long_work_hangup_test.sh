#!/usr/bin/env bash
# A hang-up or SIGTERM that comes while a long command works (a recalculation, a load, a print
# whose output does not drain, a column insert) starts the rescue at once, not after the
# command: the program has ended, with the changed sheet in its rescue file, long before the
# command would have ended by itself (each takes many seconds here; the program must be gone
# within QX_PROMPT_END seconds, 3 by default, of the signal). A SIGHUP right after the SIGTERM
# of the load does not cut the rescue short.
#
# The recalculation: 1,500 formulas @VLOOKUP(C1,A1..B50000,2,0), which find an empty C1 (0)
# in the table's first row at once, each scan the whole table for a key it lacks (-5).
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
tool="$(dirname "$QX_PROGRAM")/quorex-tool"
if [ ! -x "$tool" ]; then
  echo "skipped: no quorex-tool beside the program"
  exit 0
fi
prompt_end=${QX_PROMPT_END:-3}

# qx_now_ms: the clock in milliseconds.
qx_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# signal_and_time SIGNAL WHAT [SECOND]: sends the signal to the running program (and, 50 ms
# later, the second one, as a terminal closing after a SIGTERM sends its SIGHUP) and waits
# until it has ended; a failure when that took longer than QX_PROMPT_END seconds.
signal_and_time() {
  local pid start end took
  pid=$(qx_program_pid)
  [ -n "$pid" ] || qx_abort "$2: the program is not running"
  start=$(qx_now_ms)
  kill -"$1" "$pid"
  if [ -n "${3:-}" ]; then
    sleep 0.05
    kill -"$3" "$pid" 2>/dev/null || true
  fi
  while kill -0 "$pid" 2>/dev/null; do
    end=$(qx_now_ms)
    [ $((end - start)) -lt 60000 ] || qx_abort "$2: the program did not end after SIG$1"
    sleep 0.01
  done
  end=$(qx_now_ms)
  took=$((end - start))
  echo "$2: SIG$1${3:+ and SIG$3} to the end in $took ms"
  [ "$took" -le $((prompt_end * 1000)) ] ||
    qx_fail "$2: the program took $took ms to end after SIG$1 (more than $prompt_end s)"
}

# cpu_ms PID: the processor time the process has used, in milliseconds.
cpu_ms() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  # utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
  echo $(((fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK)))
}

# wait_busy WHAT: after a key that starts a long command, waits until the program has worked
# on it for half a second of processor time (its progress message may show only later).
wait_busy() {
  local pid start now deadline=$((SECONDS + QX_TIMEOUT))
  pid=$(qx_program_pid)
  [ -n "$pid" ] || qx_abort "$1: the program is not running"
  start=$(cpu_ms "$pid") || qx_abort "$1: no processor time for $pid"
  while now=$(cpu_ms "$pid") && [ $((now - start)) -lt 500 ]; do
    [ "$SECONDS" -lt "$deadline" ] || qx_abort "$1: the program did not start working"
    sleep 0.02
  done
}

# wait_writing WHAT: waits until the program has written more than a pipe holds (64 KB) and
# waits in poll for the output to drain.
_qx_written() { sed -n 's/^wchar: //p' "/proc/$1/io" 2>/dev/null; }
_qx_blocked_writing() {
  local written
  written=$(_qx_written "$1")
  [ -n "$written" ] && [ "$written" -ge 65536 ] && _qx_sleeps_in_poll "$1"
}
wait_writing() {
  local pid
  pid=$(qx_program_pid)
  [ -n "$pid" ] || qx_abort "$1: the program is not running"
  qx_wait _qx_blocked_writing "$pid" || qx_abort "$1: the program does not wait for its output"
}

# cells_in FILE: the number of cells a sheet file holds (read without computing a formula).
cells_in() { "$tool" info "$1" 2>/dev/null | sed -n 's/^Cells read: \([0-9]*\).*/\1/p'; }

# expect_rescue WHAT FILE CELLS CHANGE: the rescue file FILE is there and holds CELLS cells, the
# CHANGE among them.
expect_rescue() {
  if [ -f "$QX_TMP/$2" ]; then
    [ "$(cells_in "$QX_TMP/$2")" = "$3" ] || qx_fail "$1: the rescue file lacks $4"
  else
    qx_fail "$1: no $2: $(qx_stderr)"
  fi
}

# no_leftover WHAT: no temporary file of the writer is left in the scratch directory.
no_leftover() {
  local left
  left=$(find "$QX_TMP" -name '.*quorex-*' | head -n 1)
  [ -z "$left" ] || qx_fail "$1: a temporary file is left: $left"
}

awk -v key= 'BEGIN { q = "\""; for (r = 1; r <= 50000; ++r) { line = (r - 1) "," (r * 2) ","
  if (r == 1) line = line key; if (r <= 1500) line = line "," q "=@VLOOKUP(C1,A1..B50000,2,0)+" r q
  print line } }' >"$QX_TMP/lookups.csv"
"$tool" import "$QX_TMP/lookups.csv" -o "$QX_TMP/lookups.qxs" >/dev/null 2>&1 ||
  qx_abort "import of lookups.csv failed"
sed '1s/^0,2,/0,2,-5/' "$QX_TMP/lookups.csv" >"$QX_TMP/slow.csv"
"$tool" import "$QX_TMP/slow.csv" -o "$QX_TMP/slow.qxs" >/dev/null 2>&1 &
slow_import=$!
lookup_cells=$(cells_in "$QX_TMP/lookups.qxs")

# -- A hang-up during the recalculation a change starts.
qx_start 25 80 lookups.qxs
qx_wait_ready
qx_keys Right Right
qx_keys -l -- "-5"
qx_keys Enter
qx_wait_at 3 27 "   -5.0000"
qx_keys F9
wait_busy "recalculation"
signal_and_time HUP "recalculation"
qx_expect_exit 129
expect_rescue "recalculation" lookups.qxs.rescue $((lookup_cells + 1)) "the new cell C1"
no_leftover "recalculation"

# -- SIGTERM during a long load into a second window, then SIGHUP: the first sheet's change is
# rescued; the sheet being loaded has nothing to rescue.
wait "$slow_import" || qx_abort "import of slow.csv failed"
rm -f "$QX_TMP"/*.rescue
qx_start 25 80
qx_wait_ready
qx_type "7"
qx_keys Enter
qx_wait_at 3 7 "    7.0000"
qx_keys M-F3
qx_wait_text 24 "File to load"
qx_type "slow.qxs"
qx_keys Enter
wait_busy "load"
signal_and_time TERM "load" HUP
qx_expect_exit 143
[ -f "$QX_TMP/unnamed-1.rescue" ] || qx_fail "load: no unnamed-1.rescue: $(ls "$QX_TMP" | tr '\n' ' ')"
[ "$("$tool" csv "$QX_TMP/unnamed-1.rescue" 2>&1 | tr -d '\r')" = "7" ] ||
  qx_fail "load: the rescue file does not hold the 7 typed"
[ ! -e "$QX_TMP/slow.qxs.rescue" ] || qx_fail "load: the sheet being loaded was rescued"
no_leftover "load"

# -- A hang-up while a print waits for an output that does not drain (a FIFO whose reader
# never reads): a sheet of a million cells, more than the pipe holds.
awk 'BEGIN { for (r = 1; r <= 10000; ++r) { line = r; for (c = 2; c <= 100; ++c) line = line "," (r * c); print line } }' \
  >"$QX_TMP/cells1m.csv"
"$tool" import "$QX_TMP/cells1m.csv" -o "$QX_TMP/big.qxs" >/dev/null 2>&1 ||
  qx_abort "import of cells1m.csv failed"
big_cells=$(cells_in "$QX_TMP/big.qxs")
mkfifo "$QX_TMP/printer"
sleep 300 <>"$QX_TMP/printer" &
reader=$!
rm -f "$QX_TMP"/*.rescue
qx_start 25 80 big.qxs
qx_wait_ready
qx_keys End Right
qx_type "'changed"
qx_keys Enter
qx_keys F10
qx_type "SP"
qx_wait_text 24 "File to print to"
qx_type "printer"
qx_keys Enter
qx_wait_text 24 "The file exists.  Overwrite it"
qx_type "y"
qx_wait_text 24 "Compress the printing"
qx_type "n"
qx_wait_text 24 "Print the borders"
qx_type "n"
wait_writing "print"
signal_and_time HUP "print"
qx_expect_exit 129
kill "$reader" 2>/dev/null || true
expect_rescue "print" big.qxs.rescue $((big_cells + 1)) "the label typed"
no_leftover "print"

# -- SIGTERM during a column insert whose recalculation is long: C1 becomes -5 without a
# recalculation (Autocalc is off), then a column goes in before A, which moves every
# formula's table and so computes them all.
rm -f "$QX_TMP"/*.rescue
qx_start 25 80 lookups.qxs
qx_wait_ready
qx_keys Right Right
qx_keys -l -- "-5"
qx_keys Enter
qx_wait_at 3 27 "   -5.0000"
qx_keys Home F10
qx_type "CI"
qx_wait_text 24 "Insert new column before column"
qx_type "A"
qx_keys Enter
wait_busy "column insert"
signal_and_time TERM "column insert"
qx_expect_exit 143
expect_rescue "column insert" lookups.qxs.rescue $((lookup_cells + 1)) "the new cell C1"
no_leftover "column insert"
qx_finish
