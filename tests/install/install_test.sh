#!/usr/bin/env bash
# Installs the built tree as a user would (cmake --install, nothing rebuilt) into a DESTDIR in a
# temporary folder, outside the checkout and the build tree, and checks what the desktop reads:
# every desktop entry valid and its program installed, the metainfo valid, the icon found by its
# name in the theme and in the resource folders, the nulva:// handler registered; then starts the
# installed programs with no resource override and checks they found their resources.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d)
pid=
finish() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$root"
}
trap finish EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

prefix=/usr/local
DESTDIR="$root/dest" cmake --install "$build" --prefix "$prefix" >"$root/install.log" || {
    cat "$root/install.log"
    fail "the install failed"
}
usr="$root/dest$prefix"

for program in nulva nulva-widget; do
    [ -x "$usr/bin/$program" ] || fail "no $prefix/bin/$program"
    if readelf -d "$usr/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$program looks for libraries in the build tree"
    fi
done

entries=("$usr"/share/applications/*.desktop)
[ "${#entries[@]}" -eq 2 ] || fail "expected two desktop entries, found: ${entries[*]}"
for entry in "${entries[@]}"; do
    desktop-file-validate "$entry" || fail "$(basename "$entry") is not valid"
    # Plain Exec lines: the programs on the PATH, no folders of a build or a demo.
    while read -r program; do
        [ -x "$usr/bin/$program" ] || fail "$(basename "$entry") starts $program, which is not installed"
    done < <(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | sort -u)
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for theme in "$usr/share/icons/hicolor" "$usr/share/nulva/icons/hicolor" "$usr/share/nulva-widget/icons/hicolor"; do
        for size in 16x16 32x32 48x48 128x128 256x256; do
            [ -f "$theme/$size/apps/$icon.png" ] || fail "no $size icon $icon in $theme"
        done
        [ -f "$theme/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon in $theme"
    done
done
appstreamcli validate --no-net "$usr/share/metainfo/studio.quorvale.Nulva.metainfo.xml" >"$root/appstream.log" || {
    cat "$root/appstream.log"
    fail "the metainfo is not valid"
}
update-desktop-database "$usr/share/applications"
grep -q '^x-scheme-handler/nulva=\(.*;\)\?studio.quorvale.Nulva.desktop;' "$usr/share/applications/mimeinfo.cache" ||
    fail "no handler for nulva://"

# A user's session of its own, no bus, no display; nothing points at the build tree.
unset NULVA_RESOURCES DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$root"

"$usr/bin/nulva" --help | grep -q '^usage: nulva' || fail "nulva --help printed no usage"

# A first start: the welcome window with its nodding head reads the string tables and the model.
"$usr/bin/nulva" --motion=demo --log-stderr 2>"$root/nulva.log" &
pid=$!
for _ in $(seq 300); do
    grep -q 'onboarding window shown' "$root/nulva.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
pid=
grep -q 'onboarding window shown' "$root/nulva.log" || {
    cat "$root/nulva.log"
    fail "the installed nulva did not come to its welcome window"
}
if grep -E 'unreadable|missing from the bundle' "$root/nulva.log"; then
    fail "the installed nulva did not find its resources"
fi

"$usr/bin/nulva-widget" --render small "$root/widget.png" --log-stderr 2>"$root/widget.log" || {
    cat "$root/widget.log"
    fail "the installed widget could not draw"
}
if grep -E 'unreadable' "$root/widget.log"; then
    fail "the installed widget did not find its resources"
fi
echo "install test: installed under $prefix and started"
