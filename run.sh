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
mkdir -p "$demo/config" "$demo/data"
# Unquoted: xdg-open's own reader of Exec lines takes no quotes (so no spaces in the path).
demoEnv="env XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data"

# The desktop entry (absolute Exec, demo folders) and the nulva:// scheme for this user.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed -e "s|^Exec=nulva intent |Exec=$demoEnv $nulva intent |" \
    -e "s|^Exec=nulva %u|Exec=$demoEnv $nulva --motion=demo %u|" \
    resources/studio.quorvale.Nulva.desktop >"$apps/studio.quorvale.Nulva.desktop"
update-desktop-database "$apps" 2>/dev/null || true
xdg-mime default studio.quorvale.Nulva.desktop x-scheme-handler/nulva || true

export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
exec "$nulva" --motion=demo "$@"
