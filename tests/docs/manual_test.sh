#!/bin/sh
# Every manual page in man/ renders without a single groff warning, the manual page
# of tarn and the README describe every player that the program offers, and the page of
# tarnleague and of tarnsolve have an entry for every option their help names.
# Usage: manual_test.sh SOURCE_DIR TARN_BINARY [TARNLEAGUE_BINARY [TARNSOLVE_BINARY]]
set -u
source_dir=$1 tarn=$2 league=${3:-} solve=${4:-}
case $tarn in /*) ;; *) tarn=$PWD/$tarn ;; esac
status=0
fail() { echo "FAIL: $*"; status=1; }

pages=0
for page in "$source_dir"/man/*.[1-9]; do
  [ -f "$page" ] || continue
  pages=$((pages + 1))
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null) || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
[ "$pages" -gt 0 ] || fail "no manual pages in $source_dir/man"

# The players, as the program lists them after a name that it does not know.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$tarn" no-such-player 2>help >/dev/null)
[ $? -eq 2 ] || fail "an unknown player name did not end with status 2"
players=$(sed -n -e 's/^\([A-Za-z0-9]*\): .*/\1/p' -e 's/^  \(t[0-9]\{3\}, .*\)/\1/p' \
  "$work/help" | tr -d , | tr ' ' '\n' | sed '/^$/d')
[ "$(echo "$players" | wc -l)" -ge 3 ] || fail "too few players in the help listing: $players"

# In the rendered page every player is a tag of its own in the PLAYERS section.
section=$(groff -man -Tutf8 -P-cbou "$source_dir/man/tarn.6" 2>/dev/null |
  sed -n '/^PLAYERS/,/^[A-Z]/p')
for name in $players; do
  echo "$section" | grep -Eq "^ {7}$name( |\$)" || fail "tarn.6 PLAYERS lacks $name"
  grep -Fq "| \`$name\` |" "$source_dir/README.md" || fail "the README's players table lacks $name"
done

# The options of tarnleague and tarnsolve, as their --help names them, each a tag of the
# OPTIONS section of the program's page.
check_options() {
  program=$1 page=$2
  options=$("$program" --help | grep -oE -- '(^| |\[)--?[a-z][a-z-]*' | tr -d ' [' | sort -u)
  [ "$(echo "$options" | wc -l)" -ge 8 ] || fail "too few options in $page --help: $options"
  section=$(groff -man -Tutf8 -P-cbou "$source_dir/man/$page" 2>/dev/null |
    sed -n '/^OPTIONS/,/^[A-Z]/p')
  for option in $options; do
    echo "$section" | grep -Eq -- "^ {7}(.*, )?$option([ ,A-Z]|\$)" || fail "$page OPTIONS lacks $option"
  done
}
[ -z "$league" ] || check_options "$league" tarnleague.6
[ -z "$solve" ] || check_options "$solve" tarnsolve.6
exit $status
