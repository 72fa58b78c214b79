#!/usr/bin/env bash
# make install's layout: both programs, both manual pages and the help file land under the
# prefix, and the installed tool runs.
# Usage: tool/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorex-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failures=0
for f in bin/quorex bin/quorex-tool share/quorex/QUOREX.HLP share/man/man1/quorex.1 \
         share/man/man1/quorex-tool.1; do
  if [ ! -s "$prefix/$f" ]; then
    echo "FAIL: $f was not installed" >&2
    failures=$((failures + 1))
  fi
done
for f in bin/quorex bin/quorex-tool; do
  [ -x "$prefix/$f" ] || { echo "FAIL: $f is not executable" >&2; failures=$((failures + 1)); }
done
"$prefix/bin/quorex-tool" --version | grep -q '^quorex-tool' ||
  { echo "FAIL: the installed quorex-tool does not run" >&2; failures=$((failures + 1)); }
if command -v man >/dev/null 2>&1; then
  for page in quorex quorex-tool; do
    warnings=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null || true)
    if [ -n "$warnings" ]; then
      echo "FAIL: man reports problems in $page.1: $warnings" >&2
      failures=$((failures + 1))
    fi
  done
fi
[ "$failures" -eq 0 ] && echo "install layout: all checks passed"
exit "$failures"
