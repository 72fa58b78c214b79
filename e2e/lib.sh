# Shared helpers for the end-to-end tests: each test script sources this file, starts the real
# program in a detached tmux session of a fixed size, sends it keys, reads its screen back
# (characters, and colours through the attribute capture) and waits for it to end.
#
# Every script gets its own tmux server (a private socket), which is killed when the script
# ends, however it ends. Waiting is done by polling the screen with a deadline, never by fixed
# sleeps, so the tests hold on a loaded machine.
#
#   source "$(dirname "$0")/lib.sh"
#   qx_init "$1"                     # the program's path
#   qx_start 25 80                   # rows, columns, then any command-line arguments
#   qx_wait_text 1 "Tessarine Calc"  # row, text
#   qx_keys M-x
#   qx_expect_exit 0

set -u

QX_PROGRAM=""
QX_SOCKET=""
QX_SESSION="quorex"
QX_TMP=""
QX_FAILURES=0
QX_TIMEOUT=${QX_TIMEOUT:-20}
QX_LANG=${QX_LANG:-C.UTF-8}
QX_TERM=${QX_TERM:-tmux-256color}

# Records a failure with its message and goes on; qx_finish reports the count.
qx_fail() {
  echo "FAIL: $*" >&2
  QX_FAILURES=$((QX_FAILURES + 1))
}

# Ends the script at once with a failure (for a precondition that later checks depend on).
qx_abort() {
  echo "FAIL: $*" >&2
  qx_dump
  exit 1
}

qx_cleanup() {
  if [ -n "$QX_SOCKET" ]; then
    tmux -L "$QX_SOCKET" kill-server >/dev/null 2>&1 || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$QX_SOCKET"
  fi
  if [ -n "$QX_TMP" ] && [ -d "$QX_TMP" ]; then rm -rf "$QX_TMP"; fi
}

# qx_init PROGRAM: checks the program and tmux, makes the scratch directory and arranges the
# clean-up. A terminal type tmux lacks falls back to screen-256color, then screen.
qx_init() {
  QX_PROGRAM=${1:-}
  if [ -z "$QX_PROGRAM" ] || [ ! -x "$QX_PROGRAM" ]; then
    echo "usage: $0 PROGRAM (the quorex binary)" >&2
    exit 2
  fi
  QX_PROGRAM=$(cd "$(dirname "$QX_PROGRAM")" && pwd)/$(basename "$QX_PROGRAM")
  if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed" >&2
    exit 2
  fi
  if ! infocmp "$QX_TERM" >/dev/null 2>&1; then
    for term in screen-256color screen; do
      if infocmp "$term" >/dev/null 2>&1; then
        QX_TERM=$term
        break
      fi
    done
  fi
  # Screen texts are compared by character: the script itself reads them as UTF-8.
  if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then export LC_ALL=C.UTF-8; fi
  QX_SOCKET="qx-e2e-$$-$RANDOM"
  QX_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quorex-e2e.XXXXXX")
  trap qx_cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

# qx_start ROWS COLUMNS [ARG...]: starts the program in a new session of that size, in the
# scratch directory, with LANG=$QX_LANG and TERM=$QX_TERM. A shell around it prints a line
# before the program starts and, when it has ended, its exit code and whether the terminal
# modes came back as they were; then it keeps the pane open so the screen can be read.
qx_start() {
  local rows=$1 columns=$2
  shift 2
  qx_stop
  local script="$QX_TMP/run.sh"
  {
    echo "#!/bin/sh"
    echo "cd $(printf '%q' "$QX_TMP") || exit 1"
    echo "export LANG=$(printf '%q' "$QX_LANG") LC_ALL= TERM=$(printf '%q' "$QX_TERM")"
    echo "unset NO_COLOR"
    # Should the test script be killed before its clean-up runs (a time-out), this session's
    # server goes with it a moment later.
    echo "( while kill -0 $$ 2>/dev/null; do sleep 1; done; tmux -L $QX_SOCKET kill-server ) \\"
    echo "  >/dev/null 2>&1 &"
    echo "echo QX-BEFORE"
    echo "before=\$(stty -g)"
    printf '%q' "$QX_PROGRAM"
    local arg
    for arg in "$@"; do printf ' %q' "$arg"; done
    echo " 2>$(printf '%q' "$QX_TMP/stderr")"
    echo "rc=\$?"
    echo "after=\$(stty -g)"
    echo "if [ \"\$before\" = \"\$after\" ]; then modes=same; else modes=changed; fi"
    echo "echo \"QX-EXIT=\$rc QX-MODES=\$modes\" > $(printf '%q' "$QX_TMP/exit.tmp")"
    echo "mv $(printf '%q' "$QX_TMP/exit.tmp") $(printf '%q' "$QX_TMP/exit")"
    echo "echo \"QX-EXIT=\$rc\""
    echo "exec sleep 3600"
  } >"$script"
  chmod +x "$script"
  rm -f "$QX_TMP/exit"
  tmux -L "$QX_SOCKET" -f /dev/null new-session -d -s "$QX_SESSION" -x "$columns" -y "$rows" \
    "$script" || qx_abort "tmux could not start a session"
  tmux -L "$QX_SOCKET" set-option -t "$QX_SESSION" status off >/dev/null
  tmux -L "$QX_SOCKET" resize-window -t "$QX_SESSION" -x "$columns" -y "$rows" >/dev/null 2>&1 ||
    true
}

# Ends the current session, if any.
qx_stop() {
  tmux -L "$QX_SOCKET" kill-session -t "$QX_SESSION" >/dev/null 2>&1 || true
}

# qx_keys KEY...: sends keys by their tmux names (M-x, Escape, Down, F4, C-Right, BTab, ...).
# Keys sent together are read in order, like keys typed ahead of the screen: only keys that
# arrive while a command works long (a quarter of a second) are dropped.
qx_keys() {
  tmux -L "$QX_SOCKET" send-keys -t "$QX_SESSION" "$@"
}

# qx_step KEY ROW COLUMN TEXT: sends one key and waits until TEXT stands at that place: for a
# script that checks what each key showed on its way.
qx_step() {
  qx_keys "$1"
  qx_wait_at "$2" "$3" "$4"
}

# qx_key_unseen KEY: sends a key that changes nothing on the screen (Ins before a move,
# Ctrl-C in the main loop) and waits until the program has read it and waits for the next
# key: its count of bytes read has grown (it woke for input) and it sleeps in poll again. A
# key sent before that could be flushed. Where /proc cannot tell, a pause stands in.
qx_key_unseen() {
  local pid before
  pid=$(qx_program_pid)
  before=$(_qx_bytes_read "$pid")
  if [ -z "$before" ] || ! _qx_sleeps_in_poll "$pid"; then
    qx_keys "$1"
    sleep 0.5
    return
  fi
  qx_keys "$1"
  qx_wait _qx_read_and_waiting "$pid" "$before" || qx_fail "the program did not take the key $1"
}

_qx_bytes_read() { [ -n "$1" ] && sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null; }
_qx_sleeps_in_poll() {
  [ -n "$1" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = S ] &&
    grep -q poll "/proc/$1/wchan" 2>/dev/null
}
_qx_read_and_waiting() {
  local now
  now=$(_qx_bytes_read "$1")
  [ -n "$now" ] && [ "$now" -gt "$2" ] && _qx_sleeps_in_poll "$1"
}

# qx_type TEXT: sends a text literally.
qx_type() {
  tmux -L "$QX_SOCKET" send-keys -t "$QX_SESSION" -l "$1"
}

# qx_resize ROWS COLUMNS: changes the terminal's size (the program gets SIGWINCH).
qx_resize() {
  tmux -L "$QX_SOCKET" resize-window -t "$QX_SESSION" -x "$2" -y "$1"
}

# qx_screen: the whole screen as text, one line per row (trailing blanks kept).
qx_screen() {
  tmux -L "$QX_SOCKET" capture-pane -p -N -t "$QX_SESSION" 2>/dev/null ||
    tmux -L "$QX_SOCKET" capture-pane -p -t "$QX_SESSION"
}

# qx_row N: row N (from 1) as text.
qx_row() {
  qx_screen | sed -n "${1}p"
}

# qx_row_attr N: row N with its colour sequences, as the attribute capture gives it (only
# changes are sent, carried over from the rows above: qx_colour_at reads them in order).
qx_row_attr() {
  { tmux -L "$QX_SOCKET" capture-pane -p -e -N -t "$QX_SESSION" 2>/dev/null ||
    tmux -L "$QX_SOCKET" capture-pane -p -e -t "$QX_SESSION"; } | sed -n "${1}p"
}

# qx_text_at ROW COLUMN LENGTH: LENGTH characters of a row from COLUMN (from 1).
qx_text_at() {
  local line
  line=$(qx_row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

# qx_pane FORMAT: a tmux pane variable (cursor_flag, alternate_on, pane_dead, ...).
qx_pane() {
  tmux -L "$QX_SOCKET" display-message -p -t "$QX_SESSION" "$1"
}

# qx_wait CONDITION...: polls a command until it succeeds or the deadline passes.
qx_wait() {
  local deadline=$((SECONDS + QX_TIMEOUT))
  while ! "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
  return 0
}

_qx_row_has() { qx_row "$1" | grep -qF -- "$2"; }
_qx_screen_has() { qx_screen | grep -qF -- "$1"; }
_qx_screen_lacks() { ! qx_screen | grep -qF -- "$1"; }
_qx_text_is() { [ "$(qx_text_at "$1" "$2" "${#3}")" = "$3" ]; }

# qx_wait_text ROW TEXT: waits until row ROW holds TEXT; a failure otherwise.
qx_wait_text() {
  qx_wait _qx_row_has "$1" "$2" || qx_fail "row $1 never showed '$2'"
}

# qx_wait_at ROW COLUMN TEXT: waits until TEXT stands at that place; a failure otherwise.
qx_wait_at() {
  qx_wait _qx_text_is "$1" "$2" "$3" ||
    qx_fail "row $1 column $2: expected '$3', got '$(qx_text_at "$1" "$2" "${#3}")'"
}

# qx_wait_gone TEXT: waits until TEXT is nowhere on the screen; a failure otherwise.
qx_wait_gone() {
  qx_wait _qx_screen_lacks "$1" || qx_fail "'$1' stayed on the screen"
}

# qx_wait_ready: waits for the program's first screen (the title on row 1).
qx_wait_ready() {
  qx_wait _qx_row_has 1 "Tessarine Calc V2.0" || qx_abort "the program did not start"
}

# qx_expect_at ROW COLUMN TEXT: TEXT stands there now.
qx_expect_at() {
  local got
  got=$(qx_text_at "$1" "$2" "${#3}")
  [ "$got" = "$3" ] || qx_fail "row $1 column $2: expected '$3', got '$got'"
}

# ANSI colour order to PC colour order: red and blue swap.
QX_PC_COLOURS=(0 4 2 6 1 5 3 7)

# Applies the parameters of one SGR sequence to _qx_fg, _qx_bg and _qx_bold.
_qx_apply_sgr() {
  local params=${1:-0}
  local -a p
  IFS=';:' read -r -a p <<<"$params"
  [ ${#p[@]} -gt 0 ] || p=(0)
  local k=0 v c pcc
  while [ $k -lt ${#p[@]} ]; do
    v=$((10#${p[$k]:-0}))
    case $v in
      0) _qx_fg=-1 _qx_bg=-1 _qx_bold=0 ;;
      1) _qx_bold=1 ;;
      22) _qx_bold=0 ;;
      3[0-7]) _qx_fg=${QX_PC_COLOURS[$((v - 30))]} ;;
      39) _qx_fg=-1 ;;
      4[0-7]) _qx_bg=${QX_PC_COLOURS[$((v - 40))]} ;;
      49) _qx_bg=-1 ;;
      9[0-7]) _qx_fg=$((QX_PC_COLOURS[v - 90] + 8)) ;;
      10[0-7]) _qx_bg=${QX_PC_COLOURS[$((v - 100))]} ;;
      38 | 48)
        if [ "${p[$((k + 1))]:-}" = 5 ]; then
          c=$((10#${p[$((k + 2))]:-0}))
          if [ $c -lt 8 ]; then
            pcc=${QX_PC_COLOURS[$c]}
          elif [ $c -lt 16 ]; then
            pcc=$((QX_PC_COLOURS[c - 8] + 8))
          else
            pcc=$c
          fi
          if [ $v = 38 ]; then _qx_fg=$pcc; else _qx_bg=$((pcc & 7)); fi
          k=$((k + 2))
        fi
        ;;
    esac
    k=$((k + 1))
  done
}

# qx_colour_at ROW COLUMN: the colours of one screen cell as "fg bg" in PC colour numbers
# (0-15 foreground, 0-7 background; -1 for the terminal's default), read from the attribute
# capture. The capture sends only changes, carried over from row to row, so every row up to
# ROW is read. Bold with a dark foreground counts as its bright form (8-colour terminals).
qx_colour_at() {
  local target_row=$1 target=$2
  _qx_fg=-1 _qx_bg=-1 _qx_bold=0
  local row=0 line
  while IFS= read -r line; do
    row=$((row + 1))
    local column=0 i=0 n=${#line}
    while [ $i -lt $n ]; do
      if [ "${line:$i:1}" = $'\e' ] && [ "${line:$((i + 1)):1}" = "[" ]; then
        local rest=${line:$((i + 2))}
        local params=${rest%%[!0-9;:]*}
        local final=${rest:${#params}:1}
        i=$((i + 3 + ${#params}))
        [ "$final" = "m" ] && _qx_apply_sgr "$params"
        continue
      fi
      column=$((column + 1))
      if [ $row -eq "$target_row" ] && [ $column -eq "$target" ]; then break; fi
      i=$((i + 1))
    done
    [ $row -eq "$target_row" ] && break
  done < <(tmux -L "$QX_SOCKET" capture-pane -p -e -N -t "$QX_SESSION" 2>/dev/null ||
    tmux -L "$QX_SOCKET" capture-pane -p -e -t "$QX_SESSION")
  local shown=$_qx_fg
  if [ $_qx_bold = 1 ] && [ "$shown" -ge 0 ] && [ "$shown" -lt 8 ]; then shown=$((shown + 8)); fi
  echo "$shown $_qx_bg"
}

# qx_expect_colour ROW COLUMN "FG BG" WHAT: the cell's colours are those PC colours.
qx_expect_colour() {
  local got
  got=$(qx_colour_at "$1" "$2")
  [ "$got" = "$3" ] || qx_fail "$4 (row $1 column $2): colours '$got', expected '$3'"
}

_qx_exited() { [ -f "$QX_TMP/exit" ]; }

# qx_quit_saying_no KEY...: sends the keys that end the program and answers every save
# question that follows with N, until the program has ended or the deadline passed.
qx_quit_saying_no() {
  qx_keys "$@"
  local deadline=$((SECONDS + QX_TIMEOUT))
  while ! _qx_exited && [ "$SECONDS" -lt "$deadline" ]; do
    if qx_screen | grep -qF "Save spreadsheet"; then qx_type "n"; fi
    sleep 0.1
  done
}

# qx_wait_exit: waits for the program to end and prints its exit code (empty on time-out).
qx_wait_exit() {
  if qx_wait _qx_exited; then
    sed -n 's/^QX-EXIT=\([0-9]*\) .*/\1/p' "$QX_TMP/exit"
  fi
}

# qx_expect_exit CODE: the program ends with that exit code and leaves the terminal as it
# found it: the terminal modes as before, the normal screen (not the alternate one) with the
# line printed before the start, the cursor shown.
qx_expect_exit() {
  local code
  code=$(qx_wait_exit)
  if [ -z "$code" ]; then
    qx_fail "the program did not end"
    return
  fi
  [ "$code" = "$1" ] || qx_fail "exit code $code, expected $1"
  grep -q "QX-MODES=same" "$QX_TMP/exit" || qx_fail "the terminal modes were not restored"
  qx_wait _qx_screen_has "QX-EXIT=" || qx_fail "the shell's line after the end is not shown"
  qx_screen | grep -q "QX-BEFORE" || qx_fail "the screen before the start was not restored"
  qx_screen | grep -qF "Tessarine Calc" && qx_fail "the program's screen was left behind"
  [ "$(qx_pane '#{alternate_on}')" = 0 ] || qx_fail "the alternate screen is still on"
  [ "$(qx_pane '#{cursor_flag}')" = 1 ] || qx_fail "the cursor was left hidden"
}

# qx_program_pid: the process id of the running program (the child of the pane's shell).
qx_program_pid() {
  pgrep -P "$(qx_pane '#{pane_pid}')" -x "$(basename "$QX_PROGRAM" | cut -c1-15)" | head -n 1
}

# qx_still_running: the program has not ended.
qx_still_running() {
  [ ! -f "$QX_TMP/exit" ] || qx_fail "the program ended: $(cat "$QX_TMP/exit")"
}

# The program's standard error output after it ended.
qx_stderr() {
  cat "$QX_TMP/stderr" 2>/dev/null
}

# Prints the screen, for a failure's diagnosis.
qx_dump() {
  echo "---- screen ----" >&2
  qx_screen >&2 || true
  echo "----------------" >&2
}

# qx_finish: ends the script, failing when any check failed.
qx_finish() {
  if [ "$QX_FAILURES" -gt 0 ]; then
    qx_dump
    echo "$QX_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
