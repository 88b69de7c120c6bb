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

# Each stage says how long the run has taken so far, so that a slow stage shows in CI's log.
SECONDS=0
stage() { printf '== [%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$1"; }

stage "Build"
# Line tables only: enough for every frame of a backtrace to show its file and line, at three
# quarters of the compile time of full debug information; the optimisation stays that of a
# user's build, so the same warnings hold and benchmarks built here measure the real thing.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DRZ_WERROR=ON -DRZ_TESTS=ON -DRZ_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
stage "qmllint"
cmake --build build --target all_qmllint   # every QML module, as qmllint judges it
stage "Tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

stage "Engine mit AddressSanitizer, UndefinedBehaviorSanitizer und Fuzzing: Build"
# -O1 with line tables only: what the sanitizers' reports need (file and line of every frame),
# at four fifths of the compile time of -O2 with full debug information.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DRZ_ENGINE_ONLY=ON -DRZ_SANITIZE=ON -DRZ_FUZZ=ON -DRZ_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
stage "Engine mit Sanitizern: Tests und Fuzzing"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 300
stage "Alle Tests bestanden"
