#!/usr/bin/env bash
# Builds the web page (cmake --workflow --preset web, after installing what is missing) and
# serves it on http://127.0.0.1:PORT/ (8000 unless given) with Python's static file server.
# The page needs nothing else: the files in build/web may be served by any static server.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8000}"
bash scripts/install-deps.sh --all
cmake --preset web >/dev/null
cmake --build --preset web
echo "the page: http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
