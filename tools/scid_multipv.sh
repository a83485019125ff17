#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The engine in a real GUI: scid's engine window with MultiPV 3, on a
# virtual screen, and a screenshot of it.
#   tools/scid_multipv.sh [ENGINE] [OUT.png]   (defaults: build/pelimora, scid-multipv.png)
# Needs: apt-get install scid xvfb imagemagick. scid runs with a home of
# its own in a temporary folder, so the user's scid setup is not touched.
# The position is the one before 4.Qxf7#: a mate in one beside two lines
# that are not, each with its own score.
set -eu
engine=$(realpath "${1:-build/pelimora}")
out=$(realpath "${2:-scid-multipv.png}")
for t in /usr/games/scid xvfb-run import; do
  command -v "$t" > /dev/null || { echo "needs $t: apt-get install scid xvfb imagemagick" >&2; exit 2; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
config=$home/.scid4.7/config
mkdir -p "$config"
cat > "$config/engines.dat" <<EOF
engine {
  Name Pelimora
  Cmd  {$engine}
  Args {}
  Dir  {$home}
  Elo  0
  Time 0
  URL  {}
  UCI 1
  UCIoptions {{MultiPV 3}}
}
EOF
# scid reads its options file as Tcl at start-up.
cat > "$config/options.dat" <<'EOF'
set startup(tip) 0
after 3000 {
  sc_game startBoard "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"
  ::notify::GameChanged
  ::enginewin::start 1 Pelimora
}
EOF
HOME=$home timeout 120 xvfb-run -a -s "-screen 0 1024x560x24" \
  sh -c "/usr/games/scid & sleep 15; import -window root '$out'; kill \$! 2> /dev/null || true"
echo "$out"
