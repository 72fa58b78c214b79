#!/usr/bin/env bash
# Hang-ups as users meet them. The program runs under an interactive shell in a terminal that
# is then closed (the tmux session killed): the read of 0 and the kernel's SIGHUP that follows
# are one hang-up, and the changed sheet is in NAME.rescue, whole, with no temporary file left.
# Then two and more SIGTERMs while the rescue of a large sheet is written: they are ignored
# until the rescue file is complete.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"
tool="$(dirname "$QX_PROGRAM")/quorex-tool"
if [ ! -x "$tool" ]; then
  echo "skipped: no quorex-tool beside the program"
  exit 0
fi

# qx_wait_pid_gone PID: waits until the process has ended (deadline QX_TIMEOUT seconds).
qx_wait_pid_gone() {
  local deadline=$((SECONDS + QX_TIMEOUT))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || qx_abort "process $1 did not end"
    sleep 0.05
  done
}

# -- The terminal closed under an interactive shell.
printf '1\n' >"$QX_TMP/s.csv"
"$tool" import "$QX_TMP/s.csv" -o "$QX_TMP/s.qxs" || qx_abort "quorex-tool import failed"
for try in 1 2 3; do
  rm -f "$QX_TMP"/s.qxs.rescue* "$QX_TMP"/.s.qxs.rescue.*
  tmux -L "$QX_SOCKET" -f /dev/null new-session -d -s "$QX_SESSION" -x 80 -y 25 \
    "cd $(printf '%q' "$QX_TMP") && exec env -i HOME=$(printf '%q' "$QX_TMP") PATH=/usr/bin:/bin TERM=$QX_TERM LANG=$QX_LANG bash --norc --noprofile -i" ||
    qx_abort "tmux could not start a session"
  tmux -L "$QX_SOCKET" set-option -t "$QX_SESSION" status off >/dev/null
  qx_type "$(printf '%q' "$QX_PROGRAM") s.qxs"
  qx_keys Enter
  qx_wait_ready
  qx_type "7"
  qx_keys Enter
  qx_wait_at 3 7 "    7.0000"
  pid=$(qx_program_pid)
  [ -n "$pid" ] || qx_abort "no program under the shell"
  tmux -L "$QX_SOCKET" kill-session -t "$QX_SESSION"
  qx_wait_pid_gone "$pid"
  if [ ! -f "$QX_TMP/s.qxs.rescue" ]; then
    qx_fail "try $try: no s.qxs.rescue after the terminal closed: $(ls -a "$QX_TMP" | tr '\n' ' ')"
    continue
  fi
  csv=$("$tool" csv "$QX_TMP/s.qxs.rescue" 2>&1 | tr -d '\r')
  [ "$csv" = "7" ] || qx_fail "try $try: the rescue file holds '$csv'"
  leftover=$(find "$QX_TMP" -name '.*quorex-*' | head -n 1)
  [ -z "$leftover" ] || qx_fail "try $try: a temporary file is left: $leftover"
  csv=$("$tool" csv "$QX_TMP/s.qxs" 2>&1 | tr -d '\r')
  [ "$csv" = "1" ] || qx_fail "try $try: the sheet's own file changed: '$csv'"
done

# -- SIGTERM after SIGTERM while a large sheet is rescued.
awk 'BEGIN { for (r = 1; r <= 3000; ++r) { line = r; for (c = 2; c <= 100; ++c) line = line "," c; print line } }' \
  >"$QX_TMP/big.csv"
"$tool" import "$QX_TMP/big.csv" -o "$QX_TMP/big.qxs" >/dev/null 2>&1 || qx_abort "import of big.csv failed"
qx_start 25 80 "$QX_TMP/big.qxs"
qx_wait_ready
qx_type "'changed"
qx_keys Enter
qx_wait_at 22 1 "A1 Text"
pid=$(qx_program_pid)
kill -TERM "$pid"
signals=1
while kill -0 "$pid" 2>/dev/null; do
  kill -TERM "$pid" 2>/dev/null && signals=$((signals + 1))
  sleep 0.002
done
qx_expect_exit 143
echo "signals sent: $signals"
[ -f "$QX_TMP/big.qxs.rescue" ] || qx_abort "no big.qxs.rescue after $signals SIGTERMs: $(qx_stderr)"
rows=$("$tool" csv "$QX_TMP/big.qxs.rescue" 2>/dev/null | wc -l)
[ "$rows" -eq 3000 ] || qx_fail "the rescue file holds $rows rows, not 3000"
first=$("$tool" csv "$QX_TMP/big.qxs.rescue" 2>/dev/null | head -n 1 | cut -d, -f1-3 | tr -d '\r')
[ "$first" = "changed,2,3" ] || qx_fail "the rescue file begins '$first'"
leftover=$(find "$QX_TMP" -name '.*quorex-*' | head -n 1)
[ -z "$leftover" ] || qx_fail "a temporary file is left: $leftover"
qx_finish
