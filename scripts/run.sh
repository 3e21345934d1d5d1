#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DQASIROLA_TESTS=OFF -DQASIROLA_BENCH=OFF
exec build/tools/qasirola-selfcheck "$@"
