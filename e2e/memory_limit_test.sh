#!/usr/bin/env bash
# The memory-limit campaign (e2e/memory_limit_campaign.sh) in short: the million-cell sheet at
# two limits, one where the load itself runs out of memory and one where the load fits and the
# block copy, the inserts, the redo and the second sheet run out. make stress runs all ten.
program=${1:-}
# A sanitizer build reserves more address space than any of these limits allows.
if [ -z "$program" ] || ! (ulimit -v 204800 && "$program" --version >/dev/null 2>&1); then
  echo "skipped: the program does not start under ulimit -v (a sanitizer build?)"
  exit 77
fi
exec bash "$(dirname "$0")/memory_limit_campaign.sh" "$program" 20 80
