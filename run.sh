#!/usr/bin/env bash
# Sets up, builds and starts Nulva: with the built-in demo head-motion source unless the
# arguments name one (--motion=...); every argument goes on to the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

# Configured once: later builds re-run the configure themselves when a CMakeLists changed.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON >/dev/null
fi
# Only the program and what it reads: the tests and benchmarks are ./test.sh's.
cmake --build build -j "$(nproc)" --target nulva

nulva="$PWD/build/app/nulva"
motion=
for argument in "$@"; do
    case $argument in
    --) break ;;
    --motion=*) motion=${argument#--motion=} ;;
    esac
done

case $motion in
'' | demo)
    # The demo wearer's settings, history and desktop entry stay apart from a real user's.
    demo="$PWD/build/demo"
    ./scripts/register-desktop.sh "$nulva" "$demo"
    export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
    if [ -z "$motion" ]; then set -- --motion=demo "$@"; fi
    ;;
replay:*)
    # A recording is not the person at the desk today: its minutes belong neither in the
    # user's week nor in the demo wearer's. It plays once, so nothing is registered for it.
    replay="$PWD/build/replay"
    mkdir -p "$replay/config" "$replay/data"
    export XDG_CONFIG_HOME="$replay/config" XDG_DATA_HOME="$replay/data"
    ;;
udp | udp:*)
    # A tracker is the user: their own folders, and their entry (unless an installed Nulva owns it).
    ./scripts/register-desktop.sh "$nulva"
    ;;
esac
# Any other choice is Nulva's to refuse.
exec "$nulva" "$@"
