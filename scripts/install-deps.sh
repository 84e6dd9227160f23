#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers and the benchmarks need,
# when any is missing. The program itself needs only a C++20 compiler and its library.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang-format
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
  groff-base man-db     # the manual pages are checked for warnings and rendered
  gcovr                 # the coverage summary
)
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
