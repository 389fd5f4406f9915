#!/bin/sh
# Runs a test against real desktop services started for it by backend_env.py:
#   qt_env.sh MODE COMMAND [ARGS...]
# MODE is one of
#   session   a private session bus
#   bare      a private session bus that can start no installed service on demand
#   dunst     an Xvfb display and a private session bus with Debian's dunst running on it
#   xvfb      an Xvfb display and a private session bus; Qt on xcb
#   monitors  two 1920 x 1080 monitors side by side on one Xvfb screen, xcompmgr, a private
#             session bus; Qt on xcb
#   display   an Xvfb display only
mode=$1
shift
case "$mode" in
xvfb) mode=desktop ;;
display) mode=xvfb ;;
session | bare | dunst | monitors) ;;
*)
    echo "qt_env: unknown mode $mode" >&2
    exit 2
    ;;
esac
exec /usr/bin/python3 "$(dirname "$0")/../backends/backend_env.py" "$mode" -- "$@"
