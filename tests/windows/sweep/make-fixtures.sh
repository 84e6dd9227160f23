#!/usr/bin/env bash
# Makes the Windows sweep tests' golden files by running the Linux sweep of a native build on
# the example decks: the same command lines as tests/windows/windows_tests.cmake gives the
# Windows sweep, whose bytes must equal these.
#   tests/windows/sweep/make-fixtures.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../../.." && pwd)"
sweep="$(cd "${1:-$source/build/default}" && pwd)/korventapsilum-sweep"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$source/examples/worked/KORVENTAPSILUM.TSK" worked.tsk
cp "$source/examples/design/KORVENTAPSILUM.TSK" design.tsk
"$sweep" --vary D=3:7:0.5 --vary N=90,150 --jobs 3 --csv d-n.csv --svg d-n.svg worked.tsk design.tsk \
  2>d-n.err
# A speed of zero ends its rows with a fault.
"$sweep" --vary Vs=-1:1:0.5 --fields report --csv vs-faults.csv worked.tsk design.tsk \
  2>vs-faults.err
# Names and values outside ASCII (tests/windows/unicode_names.sh): a table, a refused input
# name in --vary and in --solve, and decks named in Turkish and in Japanese.
"$sweep" --vary D=4,5 --csv "tablo_ğ.csv" worked.tsk 2>unicode-table.err
mv "tablo_ğ.csv" unicode-table.csv
"$sweep" --vary 'Ğ=4,5' worked.tsk >/dev/null 2>unicode-vary.err || [ $? -eq 2 ]
"$sweep" --solve 'Ď=3:8' --for 'PD>=0.9' worked.tsk >/dev/null 2>unicode-solve.err || [ $? -eq 2 ]
cp worked.tsk "gemi_ğüşİ.tsk"
cp worked.tsk "日本.tsk"
"$sweep" --vary D=4,5 "gemi_ğüşİ.tsk" "日本.tsk" >unicode-decks.csv 2>unicode-decks.err
cp d-n.csv d-n.svg d-n.err vs-faults.csv vs-faults.err unicode-table.csv unicode-table.err \
  unicode-vary.err unicode-solve.err unicode-decks.csv unicode-decks.err "$here/"
