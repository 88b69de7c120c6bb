#!/bin/bash
# A five-minute call heard at our speaker (bench_sip_call_soak) while stress-ng keeps eight
# CPU workers busy beside it; stress-ng is stopped by its PID however the call ends.
# Run from the build folder's parent: bench/sip/call-soak-under-load.sh [build] [seconds] [--ordinary] [--pipewire]
# (--ordinary: the phone's audio threads and its sound server at ordinary priority, to compare;
# --pipewire: on PipeWire's pipewire-pulse instead of PulseAudio)
set -u
build=${1:-build}
seconds=${2:-300}
command -v stress-ng >/dev/null || { echo "stress-ng is not installed" >&2; exit 2; }
stress-ng --cpu 8 --timeout $((seconds + 60))s --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
sleep 5 # the load builds up
"$build/bench/sip/bench_sip_call_soak" --seconds "$seconds" "${@:3}"
