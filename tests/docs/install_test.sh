#!/bin/sh
# Installing into a prefix puts every program and manual page where the GNU layout
# wants them, and the Makefile's install target does the same install.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1 build_dir=$2 source_dir=$3
status=0
fail() { echo "FAIL: $*"; status=1; }

prefix=$(mktemp -d) || exit 1
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build_dir" --prefix "$prefix" >"$prefix/install.out" 2>&1 ||
  { cat "$prefix/install.out"; fail "cmake --install failed"; }

[ -x "$prefix/bin/tarn" ] || fail "bin/tarn is missing"
[ -f "$prefix/share/man/man6/tarn.6" ] || fail "share/man/man6/tarn.6 is missing"
# Each page documents the program of its name; both are installed, the page unchanged.
for page in "$source_dir"/man/*.6; do
  name=$(basename "$page" .6)
  cmp -s "$page" "$prefix/share/man/man6/$name.6" || fail "man6/$name.6 differs or is missing"
  [ -x "$prefix/bin/$name" ] || fail "bin/$name is missing"
done

# The player protocol's page, in section 7.
cmp -s "$source_dir/man/tarn-player.7" "$prefix/share/man/man7/tarn-player.7" ||
  fail "man7/tarn-player.7 differs or is missing"

# The installed program is the game: it starts with its banner.
(cd "$prefix" && ./bin/tarn -c0 >/dev/null 2>err)
[ $? -eq 1 ] && head -n 1 "$prefix/err" | grep -q '^TARN 0\.7 ' || fail "bin/tarn does not run"

# make install PREFIX=DIR installs this build tree into DIR.
preset=$(basename "$build_dir")
recipe=$(make -n -C "$source_dir" install PRESET="$preset" PREFIX=/some/prefix 2>&1)
echo "$recipe" | grep -Fq "cmake --install build/$preset --prefix /some/prefix" ||
  fail "make install does not run cmake --install with PREFIX: $recipe"
exit $status
