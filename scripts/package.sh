#!/usr/bin/env bash
# Installs what is missing, builds the front end and the program, and makes the Debian package
# build-package/qasirola-pos_VERSION_ARCH.deb. Install it with `apt install ./build-package/qasirola-pos_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
(cd ui && npm ci && npm run build) >&2
scripts/build.sh build-package -DQASIROLA_TESTS=OFF -DQASIROLA_BENCH=OFF >&2
(cd build-package && cpack -G DEB >&2)
ls build-package/qasirola-pos_*.deb
