#!/usr/bin/env bash
# Installs what the build and the tests need if anything is missing, then builds everything
# with g++ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --workflow --preset test
