#!/usr/bin/env bash
# Names and values outside ASCII given to korventapsilum-sweep.exe under Wine, with a Western
# (en_US: code page 1252) and a Turkish (tr_TR: code page 1254) locale: each output's bytes
# equal the Linux sweep's (tests/windows/sweep/unicode-*), the file named is the file written
# (never a look-alike under the code page's letters), and an unknown input name stays unknown.
#   unicode_names.sh SWEEP.exe WORK_DIRECTORY SOURCE_DIRECTORY
set -euo pipefail
sweep="$1" work="$2" source="$3"
fixtures="$source/tests/windows/sweep"
rm -rf "$work"
mkdir -p "$work/locales"
# The two locales, made here from the system's locale sources (the locales package), so that
# the machine needs none installed.
for locale in en_US tr_TR; do
  localedef -i "$locale" -f UTF-8 "$work/locales/$locale.UTF-8" 2>/dev/null ||
    [ -e "$work/locales/$locale.UTF-8/LC_CTYPE" ] || { echo "localedef $locale failed"; exit 1; }
done
failures=0
fail() {
  echo "$locale: $*"
  failures=$((failures + 1))
}
same() {  # same FILE FIXTURE WHAT
  cmp -s "$1" "$fixtures/$2" || fail "$3: $(basename "$1") differs from the Linux sweep's $2"
}
for locale in en_US.UTF-8 tr_TR.UTF-8; do
  dir="$work/$locale"
  mkdir -p "$dir"
  cd "$dir"
  cp "$source/examples/worked/KORVENTAPSILUM.TSK" worked.tsk
  run() {  # run STATUS ARGS...: the sweep, its standard output and error in out and err
    local expected="$1" status=0
    shift
    env LOCPATH="$work/locales" LANG="$locale" LC_ALL="$locale" WINEDEBUG=-all \
      wine "$sweep" "$@" >out 2>err || status=$?
    [ "$status" -eq "$expected" ] || fail "$*: exit status $status, expected $expected"
  }
  # The table under its own name; the file under the name the code page would make of it
  # keeps its contents.
  echo precious >tablo_g.csv
  run 0 --vary D=4,5 --csv "tablo_ğ.csv" worked.tsk
  same "tablo_ğ.csv" unicode-table.csv "--csv tablo_ğ.csv"
  same err unicode-table.err "--csv tablo_ğ.csv"
  [ "$(cat tablo_g.csv)" = precious ] || fail "--csv tablo_ğ.csv overwrote tablo_g.csv"
  # The chart likewise.
  run 0 --vary D=4,5 --csv t.csv --svg "grafik_ş.svg" worked.tsk
  [ -s "grafik_ş.svg" ] || fail "--svg grafik_ş.svg wrote no grafik_ş.svg"
  [ ! -e grafik_s.svg ] || fail "--svg grafik_ş.svg wrote grafik_s.svg"
  # An input name outside ASCII is unknown, not the ASCII letter it resembles (G, D).
  run 2 --vary 'Ğ=4,5' worked.tsk
  same err unicode-vary.err "--vary Ğ=4,5"
  run 2 --solve 'Ď=3:8' --for 'PD>=0.9' worked.tsk
  same err unicode-solve.err "--solve Ď=3:8"
  # Decks named in Turkish and in Japanese are read, and named in UTF-8 in the table.
  cp worked.tsk "gemi_ğüşİ.tsk"
  cp worked.tsk "日本.tsk"
  run 0 --vary D=4,5 "gemi_ğüşİ.tsk" "日本.tsk"
  same out unicode-decks.csv "decks gemi_ğüşİ.tsk and 日本.tsk"
  same err unicode-decks.err "decks gemi_ğüşİ.tsk and 日本.tsk"
done
if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "names outside ASCII: the same bytes as the Linux sweep under code pages 1252 and 1254"
