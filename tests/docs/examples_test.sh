#!/usr/bin/env bash
# Runs every computer-only example of the README and of the manual page, as shown, and
# expects each to succeed. Examples are the "$ " lines of the README's console blocks and
# of the rendered manual page. Each document runs in a fresh directory whose tarn.log
# holds "SEED 12345" and where examples/ is the source tree's, with the C example player built
# beside the Python one; its examples run in order in one shell, so later ones may use files
# that earlier ones made. Examples with the interactive player are listed, not run.
# Usage: examples_test.sh SOURCE_DIR TARN_BINARY
set -u
source_dir=$1 tarn=$2
export PATH="$(cd "$(dirname "$tarn")" && pwd):$PATH"
status=0
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

# True when the line runs tarn with the person at the terminal: fewer than two player
# names, or the name human.
interactive() {
  local -a words
  read -r -a words <<<"$1"
  [ "${words[0]}" = tarn ] || return 1
  local names=0 word
  for word in "${words[@]:1}"; do
    case $word in
      '<'* | '>'* | '|' | ';' | '&&' | '||' | '#'*) break ;;
      -?*) ;;
      *)
        names=$((names + 1))
        [ "${word,,}" = human ] && return 0
        ;;
    esac
  done
  [ "$names" -lt 2 ]
}

# run_examples NAME: runs the examples on standard input, in a subshell of its own whose
# variables and files carry over from one example to the next. Fails if any example fails.
run_examples() (
  _document=$1 _ran=0 _failed=0
  mkdir -p "$scratch/$_document/examples" && cd "$scratch/$_document" || exit 1
  echo 'SEED 12345' >tarn.log
  cp "$source_dir"/examples/randomplayer.* examples/
  cp "$(dirname "$tarn")/examples/randomplayer" examples/
  mapfile -t _lines
  for _line in "${_lines[@]}"; do
    if LC_ALL=C grep -q '[^ -~]' <<<"$_line"; then
      echo "FAIL ($_document): not plain ASCII, cannot be typed as shown: $_line"
      _failed=1
      continue
    fi
    if interactive "$_line"; then
      echo "interactive, not run ($_document): $_line"
      continue
    fi
    eval "$_line" </dev/null >"$scratch/out" 2>&1
    _code=$?
    if [ "$_code" -ne 0 ]; then
      echo "FAIL ($_document, status $_code): $_line"
      tail -n 20 "$scratch/out"
      _failed=1
    else
      echo "ok ($_document): $_line"
    fi
    _ran=$((_ran + 1))
  done
  [ "$_ran" -gt 0 ] || { echo "FAIL: no computer-only example found in $_document"; exit 1; }
  exit "$_failed"
)

run_examples README.md < <(awk '/^```/ { inside = !inside && $0 == "```console"; next }
  inside && /^\$ / { print substr($0, 3) }' "$source_dir/README.md") || status=1

for page in "$source_dir"/man/*.[1-9]; do
  run_examples "$(basename "$page")" < <(groff -man -Tutf8 -P-cbou "$page" | sed -n 's/^ *\$ //p') ||
    status=1
done
exit $status
