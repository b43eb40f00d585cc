#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the game needs.
# Idempotent: when everything is present it changes nothing and asks apt nothing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing
    clang libclang-rt-14-dev
    # pictures
    libjpeg-dev
    # the generated pictures: PNG contact sheet and the colour emoji of the word cards
    libpng-dev zlib1g-dev fonts-noto-color-emoji
    # text
    libfreetype-dev libfontconfig-dev fonts-dejavu-core
    # window, input and sound (the benchmarks compare against SDL as well)
    libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
    # running the window tests on a virtual X server
    xvfb xauth xdotool libx11-dev
    # the whole-program measurements (bench/desktop/run.sh): per-thread CPU with pidstat
    sysstat
    # Polish speech of the generated sounds
    espeak-ng
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    if command -v sudo >/dev/null 2>&1; then
        echo "install-deps: installing them with sudo" >&2
        exec sudo "$0"
    fi
    echo "install-deps: run this script as root: sudo $0" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
