#!/bin/sh
# Runs a program on a private session bus in a scratch HOME and XDG folders:
#   unlocked  gnome-keyring started and unlocked, with a login keyring
#   locked    a plain bus; the keyring daemon is activated on demand, with no unlocked keyring
#   none      a bus without service folders, where no Secret Service can answer
# usage: run_with_keyring.sh <mode> <program> [arguments...]
set -eu
mode=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" NULVA_KEYRING_MODE="$mode"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

status=0
case "$mode" in
unlocked)
    dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
        sh "$@" || status=$?
    ;;
locked)
    dbus-run-session -- "$@" || status=$?
    ;;
none)
    cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-run-session --config-file="$scratch/bus.conf" -- "$@" || status=$?
    ;;
*)
    echo "run_with_keyring.sh: unknown mode $mode" >&2
    status=64
    ;;
esac
exit $status
