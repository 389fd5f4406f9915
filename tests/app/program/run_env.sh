#!/bin/sh
# Runs a test of the shell against the desktop services it needs, started by backend_env.py:
#   run_env.sh MODE COMMAND [ARGS...]
#   bare     a private session bus whose configuration lists no service folders: nothing of
#            the machine's (portal, keyring, notification daemon) can be started on demand
#   desktop  an Xvfb display and a private session bus; Qt on xcb
case "$1" in
bare | desktop) ;;
*)
    echo "run_env: unknown mode $1" >&2
    exit 2
    ;;
esac
mode=$1
shift
exec /usr/bin/python3 "$(dirname "$0")/../../platform/backends/backend_env.py" "$mode" -- "$@"
