#!/bin/sh
# Installs the Debian packages that are missing: with no argument, what building and running
# Glimmerwick need; with --tests, also what its tests, package check, fuzzing and benchmarks
# need, and what builds and tests the Debian source package.
#
# usage: scripts/install-deps.sh [--tests]
set -eu

# The compiler and build tools, Qt, libjpeg, libxcb for the display check, xxHash for the
# digest of a picture's bytes, dpkg-buildflags for the hardened build, and the faces the forms
# and metafiles ask for.
packages="cmake ninja-build g++ pkg-config dpkg-dev qt6-base-dev qt6-base-dev-tools libgl-dev
libjpeg-dev libxcb1-dev libxxhash-dev fonts-liberation fonts-dejavu"

case "${1:-}" in
    "") ;;
    --tests)
        # Xvfb, a window manager and the X tools that drive the program; ImageMagick and
        # librsvg for pictures and icons; the validators of the desktop files, manual page and
        # package; the accessibility bus and its reader; clang with its sanitizer and fuzzer
        # runtime; Google Benchmark, vips, hyperfine and the X test extension for the benchmarks;
        # build-essential and debhelper for dpkg-buildpackage, and autopkgtest.
        packages="$packages libx11-dev libxfixes-dev xvfb xauth xdotool x11-utils openbox
imagemagick librsvg2-bin desktop-file-utils appstream groff-base lintian file
dbus at-spi2-core python3-pyatspi clang-14 libclang-rt-14-dev libbenchmark-dev libvips-tools hyperfine libxtst-dev
build-essential debhelper autopkgtest"
        ;;
    *)
        echo "usage: $0 [--tests]" >&2
        exit 2
        ;;
esac

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
# Waits for another apt-get or dpkg to finish rather than failing on its lock.
$sudo apt-get update -q -o DPkg::Lock::Timeout=300
# shellcheck disable=SC2086 # one word per package
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 $missing
