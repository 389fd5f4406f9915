#!/usr/bin/env bash
# Registers the run command's Nulva with the desktop for this user: its desktop entry (an
# absolute Exec with the demo's folders), the nulva:// scheme and the application icon.
#   scripts/register-desktop.sh NULVA DEMO
# NULVA is the built program (its resource folder, ../share/nulva beside it, holds the icons);
# DEMO the folder of the demo's config/ and data/. The entry and the icons go into the user's
# data folder and into the demo's own, so that a program started with the demo's data folder
# (the README's widget beside ./run.sh's Nulva) finds the handler as well.
set -euo pipefail
nulva=$1
demo=$2
source=$(cd "$(dirname "$0")/.." && pwd)
icons="$(dirname "$nulva")/../share/nulva/icons/hicolor"

# Unquoted: xdg-open's own reader of Exec lines takes no quotes (so no spaces in the path).
demoEnv="env XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data"
mkdir -p "$demo/config" "$demo/data"

for data in "${XDG_DATA_HOME:-$HOME/.local/share}" "$demo/data"; do
    apps="$data/applications"
    mkdir -p "$apps"
    sed -e "s|^Exec=nulva intent |Exec=$demoEnv $nulva intent |" \
        -e "s|^Exec=nulva %u|Exec=$demoEnv $nulva --motion=demo %u|" \
        "$source/resources/studio.quorvale.Nulva.desktop" >"$apps/.studio.quorvale.Nulva.desktop.new"
    mv -f "$apps/.studio.quorvale.Nulva.desktop.new" "$apps/studio.quorvale.Nulva.desktop"
    update-desktop-database "$apps" 2>/dev/null || true
    if [ -d "$icons" ]; then
        mkdir -p "$data/icons/hicolor"
        cp -R "$icons/." "$data/icons/hicolor/"
    fi
done
xdg-mime default studio.quorvale.Nulva.desktop x-scheme-handler/nulva || true
