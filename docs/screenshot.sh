#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the program, and docs/chart.png, its
# picture of Block Graph (the budget's months as bars): the real quorex runs in a
# detached tmux of 80 x 25 on examples/budget.qxs, its screen is read back with its colours
# (tmux capture-pane -e), turned into a text-mode screen image (a character and an attribute
# byte per cell, code page 437, PC colours) and drawn with the PC font by ansilove (Debian
# package `ansilove`, installed when missing).
# Usage: docs/screenshot.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "${1:-$root/build}" && pwd)/quorex
[ -x "$program" ] || { echo "screenshot: $program is not built" >&2; exit 2; }
if ! command -v ansilove >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    ansilove >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorex-shot.XXXXXX")
# The status row shows the sheet's full path: a short one that is the same on every machine.
shown=/tmp/examples
socket="qx-shot-$$"
made_shown=false
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1 || true; rm -rf "$work";
      if $made_shown; then rm -rf "$shown"; fi' EXIT
if [ ! -e "$shown" ]; then
  mkdir "$shown"
  made_shown=true
fi
cp "$root/examples/budget.qxs" "$shown/"

# shoot NAME KEYS...: starts the program on the budget, waits for its total, sends the keys
# (tmux names; "wait:TEXT" waits until TEXT shows) and makes docs/NAME.png of the screen.
shoot() {
  local name=$1
  shift
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  tmux -L "$socket" -f /dev/null new-session -d -s shot -x 80 -y 25 \
    "cd '$shown' && TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$program' budget.qxs; sleep 60"
  tmux -L "$socket" set-option -t shot status off >/dev/null
  wait_for '5048.2500'
  local key
  for key in "$@"; do
    if [[ $key == wait:* ]]; then
      wait_for "${key#wait:}"
    else
      tmux -L "$socket" send-keys -t shot "$key"
    fi
  done
  sleep 0.5
  tmux -L "$socket" capture-pane -p -e -t shot >"$work/screen.ans"
  convert_screen <"$work/screen.ans" >"$work/screen.bin"
  ansilove -q -i -t bin -c 80 -o "$root/docs/$name.png" "$work/screen.bin"
  echo "screenshot: docs/$name.png"
}

wait_for() {
  for _ in $(seq 100); do
    tmux -L "$socket" capture-pane -p -t shot | grep -qF -- "$1" && return 0
    sleep 0.1
  done
}

# The captured lines (UTF-8 text and SGR colour changes) as 80 x 25 cells of a code page 437
# character and a PC attribute (foreground in the low nibble, background in the high one, in
# PC order: 1 blue, 2 green, 4 red).
convert_screen() {
  perl -CS -MEncode -e '
  my @low = split //, "\x{0020}\x{263A}\x{263B}\x{2665}\x{2666}\x{2663}\x{2660}\x{2022}" .
    "\x{25D8}\x{25CB}\x{25D9}\x{2642}\x{2640}\x{266A}\x{266B}\x{263C}\x{25BA}\x{25C4}" .
    "\x{2195}\x{203C}\x{00B6}\x{00A7}\x{25AC}\x{21A8}\x{2191}\x{2193}\x{2192}\x{2190}" .
    "\x{221F}\x{2194}\x{25B2}\x{25BC}";
  my %byte = map { $low[$_] => chr($_) } 1 .. 31;
  $byte{"\x{2302}"} = chr(127);
  sub pc { my $a = shift; (($a & 1) << 2) | ($a & 2) | (($a & 4) >> 2) | ($a & 8) }
  binmode STDOUT, ":raw";
  my ($fg, $bg) = (7, 0);
  my @lines = <STDIN>;
  for my $y (0 .. 24) {
    my $line = $lines[$y] // "";
    chomp $line;
    my $cells = 0;
    while (length $line && $cells < 80) {
      if ($line =~ s/^\e\[([0-9;]*)m//) {
        my @p = split /;/, ($1 eq "" ? "0" : $1);
        while (@p) {
          my $c = shift @p;
          if ($c == 0) { ($fg, $bg) = (7, 0) }
          elsif ($c >= 30 && $c <= 37) { $fg = $c - 30 }
          elsif ($c >= 90 && $c <= 97) { $fg = $c - 90 + 8 }
          elsif ($c >= 40 && $c <= 47) { $bg = $c - 40 }
          elsif ($c >= 100 && $c <= 107) { $bg = $c - 100 + 8 }
          elsif ($c == 39) { $fg = 7 } elsif ($c == 49) { $bg = 0 }
          elsif (($c == 38 || $c == 48) && @p >= 2 && $p[0] == 5) {
            shift @p; my $n = shift @p; $n = 7 if $n > 15;
            if ($c == 38) { $fg = $n } else { $bg = $n }
          }
        }
        next;
      }
      $line =~ s/^\e\[[^a-zA-Z]*[a-zA-Z]//, next if $line =~ /^\e/;
      my $ch = substr($line, 0, 1, "");
      my $b = ord($ch) < 128 ? $ch : ($byte{$ch} // encode("cp437", $ch));
      print $b, chr(pc($fg) | (pc($bg) << 4));
      $cells++;
    }
    for (; $cells < 80; $cells++) { print " ", chr(pc($bg) << 4 | pc($fg)) }
  }
'

}

# The sheet with the cursor on its total (End goes to the last used cell); the months of the
# budget (A2..D6) as a chart.
shoot screenshot End
shoot chart F5 wait:"Go to cell" A2 Enter IC Right Right Right Down Down Down Down F10 \
  wait:"Restore default format" b g wait:"Chart of"
