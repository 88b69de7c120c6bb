#!/usr/bin/env bash
# Builds what is missing of the program and starts it from the build tree. Arguments go to
# the program, e.g. scripts/run.sh -TamberShowcase for the presentation mode.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target reziziriza
exec build/bin/reziziriza "$@"
