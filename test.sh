#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

took() {
    local seconds=$(($(date +%s) - $1))
    printf '%dm%02ds' $((seconds / 60)) $((seconds % 60))
}

# Unity batches of 16: each library and test program compiles in a few large units; line tables
# only (sanitizer reports keep their files and lines). No benchmarks or previews here; the fuzz
# targets' kept inputs are replayed as tests.
build=${NULVA_TEST_BUILD_DIR:-build-test}
start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNULVA_SANITIZE=ON \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DNULVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
built=$(took "$start")

# Each test program gives itself scratch HOME and XDG folders; these cover the rest.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" HOME="$scratch/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

start=$(date +%s)
status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=$?
echo "test.sh: build ${built}, ctest $(took "$start")"
exit "$status"
