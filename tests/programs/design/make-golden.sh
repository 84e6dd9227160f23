#!/usr/bin/env bash
# Makes the golden files of korventapsilum-design's whole runs (tests/programs/design/cases.txt:
# a name, the exit status, optionally file=FILE and posix, the arguments) by running the real program on
# the worked example in a fresh temporary directory: NAME.out, NAME.err and, with file=FILE, the
# file the run wrote as NAME.FILE. A name written NAME=OTHER makes no files of its own: the run
# must give OTHER's bytes (the same table from another number of threads, say).
#   tests/programs/design/make-golden.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../../.." && pwd)"
program="$(cd "${1:-$source/build/default}" && pwd)/korventapsilum-design"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
while read -r name status args; do
  golden="${name#*=}"
  name="${name%%=*}"
  file=""
  for _ in 1 2; do
    if [[ "$args" == file=* ]]; then
      file="${args%% *}"
      file="${file#file=}"
      args="${args#* }"
    elif [[ "$args" == "posix "* ]]; then
      args="${args#posix }"  # compared only on POSIX systems: it holds the system's words
    fi
  done
  work="$scratch/$name"
  mkdir "$work"
  cp "$source/examples/worked/KORVENTAPSILUM.TSK" "$work/"
  # shellcheck disable=SC2086
  (cd "$work" && "$program" $args >"$scratch/$name.out" 2>"$scratch/$name.err") &&
    got=0 || got=$?
  [ "$got" -eq "$status" ] || { echo "$name: exit status $got, expected $status"; exit 1; }
  outputs=(out err)
  if [ -n "$file" ]; then
    cp "$work/$file" "$scratch/$name.$file"
    outputs+=("$file")
  fi
  for output in "${outputs[@]}"; do
    if [ "$golden" = "$name" ]; then
      cp "$scratch/$name.$output" "$here/golden/$name.$output"
    elif ! cmp -s "$scratch/$name.$output" "$here/golden/$golden.$output"; then
      echo "$name: its $output differs from golden/$golden.$output"
      exit 1
    fi
  done
done <"$here/cases.txt"
echo "golden files made in $here/golden"
