#!/bin/sh
# Installs what is missing, then builds and runs every test twice: an ordinary build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. A third, small clang build runs
# the picture loader's fuzz target once over its seed corpus.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
status=0

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMMERWICK_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
(cd build/sanitize && ctest --output-on-failure -j "$jobs") || status=1

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGLIMMERWICK_FUZZ=ON
cmake --build build/fuzz -j "$jobs" --target fuzz_picture
(cd build/fuzz && ctest --output-on-failure -R '^fuzz_') || status=1

exit $status
