#!/usr/bin/env bash
# Prints the digest of one build's results: korv_digest over 10^5 seeded random decks, then a
# SHA-256 of the CSV, SVG and standard error bytes (the plausibility notes) of a few sweeps
# (faults, several decks, both field kinds).
# Two builds for different machines that print the same lines computed the same bits.
#   tools/digest/digest.sh BUILD_DIR     (e.g. build/default, build/aarch64, build/windows)
set -euo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run=()
exe=""
if [ -e "$build/tools/digest/korv_digest.exe" ]; then
  # A Windows build runs under Wine; its digest tool's standard output ends lines with CR LF.
  run=(env WINEDEBUG=-all wine)
  exe=.exe
fi
"${run[@]}" "$build/tools/digest/korv_digest$exe" 100000 1 | tr -d '\r'
cd "$work"
cp "$source/examples/worked/KORVENTAPSILUM.TSK" worked.tsk
cp "$source/examples/design/KORVENTAPSILUM.TSK" design.tsk
sweep() {
  local name="$1"; shift
  "${run[@]}" "$build/korventapsilum-sweep$exe" "$@" --csv "$name.csv" --svg "$name.svg" worked.tsk design.tsk \
    2>"$name.err" || [ $? -eq 1 ]
  sha256sum "$name.csv" "$name.svg" "$name.err"
}
sweep d-n --vary D=2:8:0.05 --vary N=60,90,120,150,180
sweep vs-faults --vary Vs=-2:2:0.25 --fields report
sweep sigma --vary Pa=-50000:150000:997 --vary RHO=1000,1025
sweep tiny --vary D=1e-30:1e-29:1e-31 --vary Pe=1e30,3e38
