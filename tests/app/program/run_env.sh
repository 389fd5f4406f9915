#!/bin/sh
# Runs a test of the shell against the desktop services it needs, started for it:
#   run_env.sh MODE COMMAND [ARGS...]
#   bare     a private session bus whose configuration lists no service folders: nothing of
#            the machine's (portal, keyring, notification daemon) can be started on demand
#   desktop  a private session bus and an Xvfb display (dbus-run-session -- xvfb-run -a);
#            Qt on xcb
set -eu

mode=$1
shift

case "$mode" in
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
        [ "$tries" -lt 400 ] || { echo "run_env: the bus did not come up" >&2; exit 1; }
        sleep 0.05
    done
    status=0
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" "$@" || status=$?
    exit "$status"
    ;;
desktop)
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb "$@"
    ;;
*)
    echo "run_env: unknown mode $mode" >&2
    exit 2
    ;;
esac
