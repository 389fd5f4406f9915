#!/usr/bin/env bash
# Installs the Debian packages Nulva needs to build, run and test. Idempotent: it only
# touches apt when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git mold
    qt6-base-dev qt6-svg-dev
    nlohmann-json3-dev libicu-dev libsystemd-dev
    libglm-dev libtinygltf-dev
    libcurl4-openssl-dev libpulse-dev libsecret-1-dev
    libx11-dev libxss-dev libxcb-ewmh-dev libxcb-randr0-dev libxcb-screensaver0-dev libxcb-dpms0-dev libxext-dev libespeak-ng-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
    fonts-material-design-icons-iconfont fonts-inter fonts-dejavu-core fonts-noto-cjk
    xvfb xauth x11-utils x11-xserver-utils xcompmgr xdotool trayer
    dbus dbus-x11 python3-dbusmock python3-dbus python3-gi pulseaudio pulseaudio-utils gnome-keyring libsecret-tools
    clang libclang-rt-14-dev
    libxi-dev libxtst-dev libpugixml-dev dunst desktop-file-utils xdg-utils zlib1g-dev
    xfce4-panel xfconf
    appstream dpkg-dev file
)

# One query for all of them: what is installed, by name; anything else is missing.
declare -A installed=()
while read -r name status; do
    [ "$status" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for pkg in "${packages[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
