#!/usr/bin/env bash
# xlsx and ods against two peer spreadsheets as the oracles (LibreOffice's soffice of the Debian
# package libreoffice-calc-nogui, Gnumeric's ssconvert of gnumeric; installed when missing):
# - workbooks the peers make from one CSV with formulas, loaded by quorex-tool (beside the
#   program in the build), give the values of the peer's own CSV export of them;
# - workbooks written here (quorex-tool convert of a sheet with formulas, lone blocks, widths
#   and formats), converted by the peers back to CSV, give this program's values.
# Values agree within a part in 10^9; TRUE and FALSE are 1 and 0. A peer that cannot be had
# is left out with a message; with neither, the test skips (exit 77).
#
# Usage: e2e/peer_formats_test.sh PROGRAM   (quorex-tool beside it)
set -euo pipefail
program=${1:?usage: peer_formats_test.sh PROGRAM}
tool=$(dirname "$program")/quorex-tool
[ -x "$tool" ] || { echo "FAIL: quorex-tool is not built beside the program" >&2; exit 1; }

install_peer() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null 2>&1 && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
  echo "peer: installing $2" >&2
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    --no-install-recommends "$2" >&2 2>/dev/null || true
  command -v "$1" >/dev/null 2>&1
}
peers=()
if install_peer soffice libreoffice-calc-nogui; then peers+=(lo); else
  echo "peer: soffice (libreoffice-calc-nogui) cannot be had here: left out" >&2; fi
if install_peer ssconvert gnumeric; then peers+=(gn); else
  echo "peer: ssconvert (gnumeric) cannot be had here: left out" >&2; fi
if [ ${#peers[@]} -eq 0 ]; then
  echo "SKIP: neither peer can be had here" >&2
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-peer-formats.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# convert PEER IN FORMAT OUT: the peer converts IN into OUT (csv, xlsx or ods).
convert() {
  local peer=$1 in=$2 format=$3 out=$4
  case $peer in
    lo)
      mkdir -p "$work/lo-out"
      timeout 120 soffice -env:UserInstallation="file://$work/lo-profile" --headless \
        --convert-to "$format" --outdir "$work/lo-out" "$in" >/dev/null 2>&1 || true
      local made
      made="$work/lo-out/$(basename "${in%.*}").$format"
      [ -f "$made" ] && mv "$made" "$out"
      ;;
    gn) timeout 120 ssconvert "$in" "$out" >/dev/null 2>&1 || true ;;
  esac
  [ -s "$out" ] || { fail "$peer could not make $out"; return 1; }
}

# same_values WHAT A B: two CSV texts (no commas inside fields) hold the same values.
same_values() {
  if ! awk -F, -v what="$1" '
    function norm(v) { gsub(/\r|"/, "", v); if (v == "TRUE") v = 1; if (v == "FALSE") v = 0; return v }
    function num(v) { return v ~ /^-?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$/ }
    NR == FNR { a[FNR] = $0; n = FNR; next }
    {
      m = FNR; split(a[FNR], x, ","); k = split($0, y, ",")
      for (i = 1; i <= k || i in x; i++) {
        p = norm(x[i]); q = norm(y[i])
        if (p == q) continue
        if (num(p) && num(q)) { d = p - q; if (d < 0) d = -d; s = (p < 0 ? -p : p) + 1e-300
          if (d <= 1e-9 * s) continue }
        printf "%s: row %d field %d: %s against %s\n", what, FNR, i, p, q; bad = 1
      }
    }
    END { if (m != n) { printf "%s: %d rows against %d\n", what, n, m; bad = 1 } exit bad }
  ' "$2" "$3" >&2; then
    failures=$((failures + 1))
  fi
}

# The peers' workbooks: their CSV export is the oracle for what loads here. (No field holds a
# comma: one peer's CSV import then guesses another separator.)
cat >"$work/source.csv" <<'CSV'
Item,Amount,Rate,Count
Rent,1200,0.5,3
Food,-350.25,2,4
Total,=SUM(B2:B3),=B4*C2,=SUM(D2:D3)*2
Mean,=AVERAGE(B2:B3),=(B2>1000)*3,=MAX(B2:B3)-MIN(D2:D3)
Text,hello world,=B2>1000,=INT(C3/3)
Power,=B3^2,=ABS(B3)+SQRT(16),=COUNT(B2:D3)
CSV
for peer in "${peers[@]}"; do
  for format in xlsx ods; do
    book="$work/$peer-made.$format"
    convert "$peer" "$work/source.csv" "$format" "$book" || continue
    convert "$peer" "$book" csv "$work/$peer-made-$format.csv" || continue
    "$tool" csv "$book" -o "$work/ours-of-$peer.$format.csv" 2>/dev/null ||
      { fail "quorex-tool could not read the $format $peer made"; continue; }
    same_values "$peer's $format read here" "$work/$peer-made-$format.csv" \
      "$work/ours-of-$peer.$format.csv"
  done
done

# Workbooks written here: the peers' CSV of them is this program's values.
cat >"$work/ours.csv" <<'CSV'
Item,Amount,Rate,Count
Rent,1200,0.5,3
Food,-350.25,2,4
Total,=@SUM(B2..B3),=B4*C2,=D2..D3*2
Mean,=@AVG(B2..B3),"=@IF(B2>1000,1,0)",=@MAX(B2..B3)-@MIN(D2..D3)
Text,'hello world,=B2>1000,=@ROUND(C3/3)
Root,=@SQRT(16)+@ABS(B3),=@SQR(C3),=@COUNT(B2..D3)
CSV
"$tool" import "$work/ours.csv" -o "$work/ours.qxs" || fail "the import failed"
"$tool" csv "$work/ours.qxs" -o "$work/ours-values.csv" || fail "quorex-tool csv failed"
for format in xlsx ods; do
  "$tool" convert "$work/ours.qxs" "$work/written.$format" 2>/dev/null ||
    { fail "quorex-tool could not write $format"; continue; }
  for peer in "${peers[@]}"; do
    convert "$peer" "$work/written.$format" csv "$work/$peer-of-written-$format.csv" || continue
    same_values "$format written here, read by $peer" "$work/ours-values.csv" \
      "$work/$peer-of-written-$format.csv"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed (peers: ${peers[*]})"
