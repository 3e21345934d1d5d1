#!/usr/bin/env bash
# Installs what is missing, builds the front end and the program, and runs it: the window when a
# display is available ($DISPLAY or $WAYLAND_DISPLAY), otherwise browser mode, whose address line
# (`browser mode: http://127.0.0.1:PORT/#token=TOKEN`) is the only thing written to standard output,
# so tools can read it. Arguments go to the program (browser mode: --port N).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
if [ -f ui/package.json ] && command -v npm >/dev/null 2>&1; then
  (cd ui && npm ci && npm run build) >&2
fi
scripts/build.sh build -DQASIROLA_TESTS=OFF -DQASIROLA_BENCH=OFF >&2
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/host/qasirola-pos "$@"
fi
exec build/host/qasirola-pos --serve "$@"
