#!/usr/bin/env bash
# Running out of memory in the real program under an address-space limit: a block copy that
# fills rows with labels until no memory is left shows "Out of memory" on the error line,
# waits for ESC and goes on; the program still moves, shows and quits normally. A limit of
# 40 MB, also 20 MB and 80 MB.
source "$(dirname "$0")/lib.sh"
qx_init "${1:-}"

# A sanitizer build reserves more address space than any such limit allows.
if grep -qa "__asan_init" "$QX_PROGRAM"; then
  echo "skipped: sanitizer build"
  exit 0
fi

# Marks A1 .. CRXO65535 and copies it to `to` with both questions answered no.
copy_everything_to() {
  qx_key_unseen IC
  qx_keys F5
  qx_wait_text 24 "Go to cell:"
  qx_type "CRXO65535"
  qx_keys Enter
  qx_wait_at 22 1 "CRXO65535 "
  qx_keys Left
  qx_wait_at 22 1 "CRXN65535 "
  qx_keys Right
  qx_wait_at 22 1 "CRXO65535 "
  qx_keys F10
  qx_wait_text 24 "Spreadsheet, Block"
  qx_keys B
  qx_wait_text 24 "Copy, Delete, Format"
  qx_keys C
  qx_wait_text 24 "Copy to cell:"
  qx_type "$1"
  qx_keys Enter
  qx_wait_text 24 "Copy formula columns literally (Y/N)?"
  qx_type "n"
  qx_wait_text 24 "Copy formula rows literally (Y/N)?"
  qx_type "n"
}

for limit in 40960 20480 81920; do
  limited="$QX_TMP/limited-$limit"
  printf '#!/bin/sh\nulimit -v %s || exit 99\nexec %q "$@"\n' "$limit" "$QX_PROGRAM" >"$limited"
  chmod +x "$limited"
  saved_program=$QX_PROGRAM
  QX_PROGRAM=$limited
  qx_start 25 80
  QX_PROGRAM=$saved_program
  qx_wait_ready
  qx_type "'hello"
  qx_keys Enter
  qx_wait_at 22 1 "A1 Text"
  # Row 1 fills with labels (or memory runs out on the way: the same message).
  copy_everything_to B1
  QX_TIMEOUT=120 qx_wait _qx_screen_lacks "Copying block..." ||
    qx_screen | grep -qF "Out of memory. Press ESC." ||
    qx_fail "limit $limit: the first copy did not end"
  while qx_screen | grep -qF "Out of memory. Press ESC."; do
    qx_keys Escape
    qx_wait_gone "Out of memory. Press ESC."
  done
  qx_keys Home
  qx_wait_at 22 1 "A1 Text"
  # Every row below gets row 1 until no memory is left.
  copy_everything_to A2
  QX_TIMEOUT=120 qx_wait _qx_screen_has "Out of memory. Press ESC." ||
    qx_fail "limit $limit: no \"Out of memory\" on the error line"
  errors=0
  while qx_screen | grep -qF "Out of memory. Press ESC." && [ $errors -lt 50 ]; do
    errors=$((errors + 1))
    qx_keys Escape
    qx_wait_gone "Out of memory. Press ESC."
  done
  QX_TIMEOUT=120 qx_wait _qx_screen_lacks "Copying block..." ||
    qx_fail "limit $limit: the copy did not stop"
  # The program goes on: it moves, shows the sheet and quits with its normal exit.
  qx_keys Home
  qx_wait_at 22 1 "A1 Text"
  qx_wait_at 4 1 "2     hello     hello"
  qx_keys M-x
  QX_TIMEOUT=60 qx_wait _qx_screen_has "Save spreadsheet" && qx_type "n"
  qx_expect_exit 0
  grep -q "bad_alloc" "$QX_TMP/stderr" && qx_fail "limit $limit: $(cat "$QX_TMP/stderr")"
done
qx_finish
