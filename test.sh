#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
. tests/scratch-env.sh

# The sanitized build and its compiler cache take about 6 GB; a disk that fills half-way fails
# a link with no more than the linker's guess, so the shortage is named first.
free_mb=$(df -Pm . | awk 'NR == 2 { print $4 }')
if [ "${free_mb:-0}" -lt 6144 ]; then
    echo "test.sh: only ${free_mb} MB free on this disk; the build and its cache take about 6 GB" >&2
fi

# Unity batches of 32: each library and test program compiles in one or two large units (a
# sixth less compile time than batches of 16, whose units parsed the same headers again); no debug
# information (a quarter of the compile time): a sanitizer report names its functions, and a
# build with -g1 gives the lines when one is needed. No benchmarks or previews here; the fuzz
# targets' kept inputs are replayed as tests.
build=${NULVA_TEST_BUILD_DIR:-build-test}
start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNULVA_SANITIZE=ON \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
    -DNULVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
built=$(took "$start")

scratch_env
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Twice as many tests as cores: many wait on something real (a display, a bus, a sound server,
# a program's start) more than they compute, and the cores would idle meanwhile.
start=$(date +%s)
status=0
(cd "$build" && ctest --output-on-failure -j "$(($(nproc) * 2))") || status=$?
echo "test.sh: build ${built}, ctest $(took "$start")"
exit "$status"
