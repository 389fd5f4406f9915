#!/bin/sh
# Runs a program on a private session bus in a scratch HOME and XDG folders (backend_env.py):
#   unlocked  gnome-keyring started and unlocked, with a login keyring
#   locked    a plain bus; the keyring daemon is activated on demand, with no unlocked keyring
#   none      a bus without service folders, where no Secret Service can answer
# NULVA_KEYRING_MODE tells the program which.
# usage: run_with_keyring.sh <mode> <program> [arguments...]
case "$1" in
unlocked) mode=keyring ;;
locked) mode=session ;;
none) mode=bare ;;
*)
    echo "run_with_keyring.sh: unknown mode $1" >&2
    exit 64
    ;;
esac
NULVA_KEYRING_MODE=$1
export NULVA_KEYRING_MODE
shift
exec /usr/bin/python3 "$(dirname "$0")/../platform/backends/backend_env.py" "$mode" -- "$@"
