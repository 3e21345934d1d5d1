#!/usr/bin/env bash
# Installs what is missing, builds the front end and the program, and runs it. Without a display
# (for now always) the program runs in browser mode: open the address it prints. Everything but that
# address line goes to standard error, so tools can read the line from standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
if [ -f ui/package.json ] && command -v npm >/dev/null 2>&1; then
  (cd ui && npm ci && npm run build) >&2
fi
scripts/build.sh build -DQASIROLA_TESTS=OFF -DQASIROLA_BENCH=OFF >&2
exec build/host/qasirola-pos --serve "$@"
