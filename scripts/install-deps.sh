#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers and the benchmarks need,
# when any is missing. With --program, only what the main program needs: a C++20 compiler
# with its library, CMake and Ninja.
set -euo pipefail
program=(
  cmake ninja-build g++
)
everything=(
  "${program[@]}"
  clang-format
  clang libclang-rt-dev # clang and its sanitizer and libFuzzer runtimes: one LLVM version
  libgtest-dev          # GoogleTest
  libgmp-dev pkgconf    # exact arithmetic for the test oracles, found through pkg-config
  libmpfr-dev           # correctly rounded logarithms and powers: the exact power's reference
  libbenchmark-dev      # Google Benchmark
  libxml2-utils         # xmllint: the chart tests check that the SVG is well-formed
  librsvg2-bin          # rsvg-convert: the chart tests draw the SVG to PNG
  fonts-dejavu-core     # the face the chart names and measures its texts by
  libcli11-dev          # the sweep's command line
  dpkg-dev file         # cpack -G DEB: dpkg-shlibdeps computes the package's dependencies
  lintian               # CI checks the .deb against Debian's policy
  groff-base man-db     # the manual pages are checked for warnings and rendered
  gcovr                 # the coverage summary
  git                   # CI runs the suite again from a clone of the checkout
  debootstrap           # tools/fresh-machine/check.sh builds a fresh Debian to try the README in
)
case "${1:-}" in
  --program) packages=("${program[@]}") ;;
  "") packages=("${everything[@]}") ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
