#!/usr/bin/env bash
# Installs the Debian packages the program needs when they are missing, builds what is missing
# of the program and starts it from the build tree. Arguments go to the program, e.g.
# scripts/run.sh -TamberShowcase for the presentation mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
# A folder made here builds the program only: its tests need packages that the install
# script's "build" set leaves out. The test command turns them on again.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRZ_TESTS=OFF -DRZ_BENCH=OFF >/dev/null
fi
cmake --build build --target reziziriza
exec build/bin/reziziriza "$@"
