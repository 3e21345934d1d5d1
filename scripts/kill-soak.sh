#!/usr/bin/env bash
# Kills the program in browser mode with SIGKILL at random instants while it starts, sells, moves
# cash and saves, and checks every restart: scripts/kill-soak.sh [KILLS] (1000 by default; a second
# or two a kill). The seed is printed first; QASIROLA_KILL_SOAK_SEED=N replays a run. Then the
# full-disk test, which needs root to mount its small filesystem.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
scripts/install-deps.sh
if [ -f ui/package.json ] && [ ! -f ui/dist/index.html ]; then
  (cd ui && npm ci && npm run build)
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target test_host_durability
QASIROLA_KILL_SOAK_KILLS="$kills" build/tests/test_host_durability --gtest_filter='KillSoak.*:DiskFull.*'
