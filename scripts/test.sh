#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the C++ tests once in a normal
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

# The front end first: its build is packed into the program by the C++ build.
if [ -f ui/package.json ]; then
  echo "== Front end: build and Vitest"
  (cd ui && npm ci && npm run build && npm test)
fi

echo "== C++ tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

# Whole flows in headless Chromium against the program just built, in browser mode.
if [ -f ui/package.json ]; then
  echo "== End-to-end tests"
  program="$(pwd)/build/host/qasirola-pos"
  (cd ui && QASIROLA_POS="$program" npm run e2e)
fi

echo "== C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQASIROLA_SANITIZE=ON -DQASIROLA_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
