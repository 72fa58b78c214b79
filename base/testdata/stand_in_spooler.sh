#!/bin/sh
# A stand-in print spooler for the tests, put on PATH as lp or lpr. It records its name and
# arguments, where its standard output and error lead, and every byte of its input in the
# directory $QX_SPOOL_DIR, says something on both outputs, and exits with $QX_SPOOL_STATUS
# (0 when unset). With QX_SPOOL_READ=no it exits at once without reading anything.
PATH=/usr/bin:/bin
status=${QX_SPOOL_STATUS:-0}
if [ "${QX_SPOOL_READ:-}" = no ]; then exit "$status"; fi
dir=$QX_SPOOL_DIR
out=$(readlink "/proc/$$/fd/1")
err=$(readlink "/proc/$$/fd/2")
echo "$out" >"$dir/stdout"
echo "$err" >"$dir/stderr"
{
  basename "$0"
  for argument in "$@"; do echo "$argument"; done
} >"$dir/args"
echo "request id is stand-in-1"
echo "stand-in spooler warning" >&2
cat >"$dir/input"
exit "$status"
