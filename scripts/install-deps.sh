#!/bin/sh
# Installs the Debian packages that building, testing and running Glimmerwick need.
set -eu

packages="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
libwmf-dev libexpat1-dev libjpeg-dev libpng-dev libx11-dev libxfixes-dev
xvfb xauth xdotool x11-utils imagemagick openbox fonts-liberation fonts-dejavu
clang-14 libclang-rt-14-dev libbenchmark-dev libvips-tools hyperfine
desktop-file-utils appstream dpkg-dev file dbus at-spi2-core python3-pyatspi"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
