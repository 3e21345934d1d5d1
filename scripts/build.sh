#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [extra cmake options…]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
# ccache, where the machine has it, makes a rebuild of unchanged files free.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
