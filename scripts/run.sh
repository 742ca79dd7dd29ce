#!/bin/sh
# Installs what building and running need and is missing, builds Glimmerwick (hardened, as
# Debian builds it) and starts it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGLIMMERWICK_HARDENING=ON
cmake --build build/release
exec build/release/glimmerwick
