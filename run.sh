#!/usr/bin/env bash
# Sets up, builds and starts Nulva with the built-in demo head-motion source.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON >/dev/null
# Only the program and what it reads: the tests and benchmarks are ./test.sh's.
cmake --build build -j "$(nproc)" --target nulva

nulva="$PWD/build/app/nulva"
# The demo wearer's settings and history stay apart from a real user's.
demo="$PWD/build/demo"
# The desktop entry, the nulva:// scheme and the icon, for this user and the demo's folders.
./scripts/register-desktop.sh "$nulva" "$demo"

export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
exec "$nulva" --motion=demo "$@"
