#!/usr/bin/env bash
# Builds everything and runs every test: installs missing Debian packages, then the full
# build with its tests, then the engine again with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) with its tests and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

jobs=${RZ_JOBS:-$(nproc)}  # RZ_JOBS lets a shared machine ask for fewer
# Tests start every peer they need themselves; nothing from the caller's desktop session
# (display, sound server, session bus) may leak into them.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER
export QT_QPA_PLATFORM=offscreen

echo "== Build und Tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRZ_WERROR=ON -DRZ_TESTS=ON -DRZ_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
cmake --build build --target all_qmllint   # every QML module, as qmllint judges it
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== Engine mit AddressSanitizer, UndefinedBehaviorSanitizer und Fuzzing"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRZ_ENGINE_ONLY=ON -DRZ_SANITIZE=ON -DRZ_FUZZ=ON -DRZ_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 300
echo "== Alle Tests bestanden"
