#!/usr/bin/env bash
# Sets up, builds and starts Nulva with the built-in demo head-motion source.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/app/nulva ]; then
    echo "Nulva's application is not built yet: the posture core and its tests are all there is so far."
    exit 0
fi
exec build/app/nulva --demo "$@"
