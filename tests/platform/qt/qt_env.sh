#!/bin/sh
# Runs a test against real desktop services started for it:
#   qt_env.sh MODE COMMAND [ARGS...]
# MODE is one of
#   session  a private session bus (dbus-run-session)
#   bare     a private session bus whose configuration lists no service folders, so no
#            installed daemon can be started on demand
#   dunst    an Xvfb display and a private session bus with Debian's dunst running on it
#   xvfb     an Xvfb display and a private session bus; Qt on xcb
#   display  an Xvfb display only (used by the two above)
set -eu

mode=$1
shift

case "$mode" in
session)
    exec dbus-run-session -- "$@"
    ;;
bare)
    dir=$(mktemp -d)
    trap 'kill "$daemon" 2>/dev/null || true; rm -rf "$dir"' EXIT
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile &
    daemon=$!
    tries=0
    while [ ! -S "$dir/bus" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 400 ] || { echo "qt_env: the bus did not come up" >&2; exit 1; }
        sleep 0.05
    done
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" "$@"
    ;;
dunst)
    exec "$0" display dbus-run-session -- "$0" dunst-inner "$@"
    ;;
dunst-inner)
    home=$(mktemp -d)
    mkdir -p "$home/dunst"
    # dunst's defaults, without a user configuration of the machine's.
    : >"$home/dunst/dunstrc"
    dunst -config "$home/dunst/dunstrc" >"$home/dunst.log" 2>&1 &
    dunst=$!
    trap 'kill "$dunst" 2>/dev/null || true; rm -rf "$home"' EXIT
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true; do
        tries=$((tries + 1))
        if [ "$tries" -ge 400 ]; then
            echo "qt_env: dunst did not come up" >&2
            cat "$home/dunst.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    QT_QPA_PLATFORM=offscreen "$@"
    ;;
xvfb)
    exec "$0" display dbus-run-session -- env QT_QPA_PLATFORM=xcb "$@"
    ;;
display)
    # Xvfb picks a free display number itself, so parallel tests never race for one.
    dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
    tries=0
    until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 400 ] || { echo "qt_env: Xvfb did not come up" >&2; exit 1; }
        sleep 0.05
    done
    DISPLAY=":$(cat "$dir/display")" "$@"
    ;;
*)
    echo "qt_env: unknown mode $mode" >&2
    exit 2
    ;;
esac
