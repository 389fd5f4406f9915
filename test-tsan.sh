#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in a build folder of its own and runs them; any race
# fails its test. Arguments go to ctest (e.g. -R 'platform_foundation|services').
set -euo pipefail
cd "$(dirname "$0")"
. tests/scratch-env.sh

# Also for the tools the build runs. Suppressions name only libraries' own internals, each with
# its reason.
export TSAN_OPTIONS="second_deadlock_stack=1 history_size=4 suppressions=$PWD/tests/tsan.supp"
build=${NULVA_TSAN_BUILD_DIR:-build-tsan}
jobs=${NULVA_TSAN_JOBS:-$(nproc)}
start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNULVA_TSAN=ON -DNULVA_SANITIZE=OFF \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DNULVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
built=$(took "$start")

scratch_env

start=$(date +%s)
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
echo "test-tsan.sh: build ${built}, ctest $(took "$start")"
exit "$status"
