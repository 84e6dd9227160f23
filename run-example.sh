#!/usr/bin/env bash
# Installs what the program needs if anything is missing (a C++20 compiler, CMake, Ninja),
# builds the program alone and runs it on the example deck in a scratch directory; the report
# shows on the console, and this script answers the closing prompt with Enter. The report file
# is left in the scratch directory, whose name is printed at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/scripts/install-deps.sh" --program
(cd "$here" && cmake --workflow --preset program >/dev/null)
work="$(mktemp -d)"
cp "$here/examples/worked/KORVENTAPSILUM.TSK" "$work/"
cd "$work"
status=0
printf '\n' | "$here/build/program/korventapsilum" || status=$?
echo "(report file: $work/KORVENTAPSILUM.SON, exit status $status)"
exit "$status"
