#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the game needs, and the
# npm packages of the word cards' drawings (data/pictures/package-lock.json) into
# data/pictures/node_modules. Idempotent: when everything is present it changes nothing and
# asks apt and npm nothing.
#   scripts/install-deps.sh [--apt-only]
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
    # the generated pictures: PNG contact sheet, and the word cards' drawings: colour emoji
    # (shaped with HarfBuzz), SVG drawings through librsvg and the openclipart drawings
    libpng-dev zlib1g-dev fonts-noto-color-emoji libharfbuzz-dev librsvg2-dev libcairo2-dev openclipart-svg
    # text (the condensed DejaVu faces stand in for Tahoma, whose widths the results window's
    # layout needs)
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
    # window, input and sound (the benchmarks compare against SDL as well)
    libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
    # running the window tests on a virtual X server, some of them under a window manager (XRandR
    # changes its resolution in the tests, XTEST presses keys, the present benchmark puts
    # shared-memory images itself)
    xvfb xauth xdotool libx11-dev libxrandr-dev libxext-dev libxtst-dev openbox
    # the whole-program measurements (bench/desktop/run.sh): per-thread CPU with pidstat
    sysstat
    # Polish speech of the generated sounds
    espeak-ng
)

# npm for the drawings' packages, unless an npm is there already
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "install-deps: all packages present"
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "install-deps: missing packages: ${missing[*]}" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "install-deps: installing them with sudo" >&2
            sudo "$0" --apt-only
            return 0
        fi
        echo "install-deps: run this script as root: sudo $0" >&2
        exit 1
    fi
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The drawings' npm packages, exactly as the lockfile pins them; installed again when the
# lockfile is newer than the installed tree.
install_drawings() {
    local pictures
    pictures="$(cd "$(dirname "$0")/.." && pwd)/data/pictures"
    local installed="$pictures/node_modules/.package-lock.json"
    if [ -f "$installed" ] && [ ! "$pictures/package-lock.json" -nt "$installed" ]; then
        echo "install-deps: picture packages present"
        return 0
    fi
    echo "install-deps: installing the picture packages of data/pictures/package-lock.json"
    (cd "$pictures" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
}

install_packages
if [ "${1:-}" != "--apt-only" ]; then
    install_drawings
fi
