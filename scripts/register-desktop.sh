#!/usr/bin/env bash
# Registers the run command's Nulva with the desktop: its desktop entry (absolute Exec lines),
# the nulva:// scheme and the application icon.
#   scripts/register-desktop.sh NULVA DEMO   the demo: into the demo's own folders only
#                                            (DEMO/config, DEMO/data), with its folders and source
#   scripts/register-desktop.sh NULVA        the user's own Nulva: into the user's folders, unless
#                                            an installed Nulva owns the entry
# NULVA is the built program (its resource folder, ../share/nulva beside it, holds the icons).
# The entries this script writes carry X-Nulva-Run-Command; an entry without it is an installed
# program's and is left alone.
set -euo pipefail
nulva=$1
demo=${2:-}
source=$(cd "$(dirname "$0")/.." && pwd)
icons="$(dirname "$nulva")/../share/nulva/icons/hicolor"
id=studio.quorvale.Nulva.desktop
userData=${XDG_DATA_HOME:-$HOME/.local/share}

# Ours: marked, or an earlier run command's demo entry (written before the mark).
ours() {
    grep -q -e '^X-Nulva-Run-Command=true' -e '^Exec=env XDG_CONFIG_HOME=.* --motion=demo %u' "$1" 2>/dev/null
}

# write DATA PREFIX: the entry with Exec lines PREFIX ... into DATA/applications, with the icons.
# What is already in place as it would be written is left alone (a second run starts sooner).
write() {
    local data=$1 prefix=$2 apps="$1/applications"
    mkdir -p "$apps"
    sed -e "s|^Exec=nulva intent |Exec=$prefix intent |" \
        -e "s|^Exec=nulva %u|Exec=$prefix %u|" \
        -e '/^Actions=/a X-Nulva-Run-Command=true' \
        "$source/resources/$id" >"$apps/.$id.new"
    if cmp -s "$apps/.$id.new" "$apps/$id" && { [ ! -d "$icons" ] ||
        cmp -s "$icons/scalable/apps/studio.quorvale.Nulva.svg" "$data/icons/hicolor/scalable/apps/studio.quorvale.Nulva.svg"; }; then
        rm -f "$apps/.$id.new"
        return 0
    fi
    mv -f "$apps/.$id.new" "$apps/$id"
    update-desktop-database "$apps" 2>/dev/null || true
    if [ -d "$icons" ]; then
        mkdir -p "$data/icons/hicolor"
        cp -R "$icons/." "$data/icons/hicolor/"
    fi
}

# handle CONFIG: the entry as the nulva:// handler in CONFIG/mimeapps.list.
handle() {
    grep -qx "x-scheme-handler/nulva=$id" "$1/mimeapps.list" 2>/dev/null ||
        XDG_CONFIG_HOME="$1" xdg-mime default "$id" x-scheme-handler/nulva || true
}

forget() {
    rm -f "$1/applications/$id"
    update-desktop-database "$1/applications" 2>/dev/null || true
}

if [ -n "$demo" ]; then
    mkdir -p "$demo/config" "$demo/data"
    # Unquoted: xdg-open's own reader of Exec lines takes no quotes (so no spaces in the path).
    write "$demo/data" "env XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data $nulva --motion=demo"
    handle "$demo/config"
    # An earlier run command put the demo's entry into the user's folder too.
    if ours "$userData/applications/$id" && grep -q "XDG_CONFIG_HOME=$demo/config " "$userData/applications/$id"; then
        forget "$userData"
    fi
    exit 0
fi

if [ -f "$userData/applications/$id" ] && ! ours "$userData/applications/$id"; then
    echo "register-desktop: the installed Nulva's desktop entry stays ($userData/applications/$id)"
    exit 0
fi
IFS=: read -r -a systemData <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for data in "${systemData[@]}"; do
    if [ -n "$data" ] && [ -f "$data/applications/$id" ]; then
        # Ours would hide it.
        if [ -f "$userData/applications/$id" ]; then forget "$userData"; fi
        echo "register-desktop: the installed Nulva's desktop entry stays ($data/applications/$id)"
        exit 0
    fi
done
write "$userData" "$nulva"
handle "${XDG_CONFIG_HOME:-$HOME/.config}"
