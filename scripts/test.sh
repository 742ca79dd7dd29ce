#!/bin/sh
# Installs what is missing, then builds and runs every test twice: an ordinary build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. In between it builds the Debian
# package from the ordinary build, installs it and runs the desktop tests against it, and a
# small clang build runs the picture loader's fuzz target once over its seed corpus.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
status=0

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1

# The package: build it, install it on this machine and run every desktop test against the
# installed program, so that a file or a runtime dependency missing from it fails here.
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
rm -f build/test/glimmerwick_*.deb
if (cd build/test && cpack -G DEB) &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --reinstall -o DPkg::Lock::Timeout=300 \
        "$(ls "$PWD"/build/test/glimmerwick_*.deb)" &&
    tests/package/check_installed.sh; then
    for script in tests/desktop/test_*.sh; do
        result=0
        GLIMMERWICK_X11_POINTER="$PWD/build/test/tests/x11_pointer" /bin/bash "$script" /usr/bin/glimmerwick || result=$?
        case $result in
            0) echo "installed program: $script passed" ;;
            77) echo "installed program: $script skipped" ;;
            *) echo "installed program: $script FAILED"; status=1 ;;
        esac
    done
else
    echo "package: not built or not installed"
    status=1
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGLIMMERWICK_FUZZ=ON
cmake --build build/fuzz -j "$jobs" --target fuzz_picture
(cd build/fuzz && ctest --output-on-failure -R '^fuzz_') || status=1

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMMERWICK_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
(cd build/sanitize && ctest --output-on-failure -j "$jobs") || status=1

# The slide show's tests, the ones with a worker thread, under ThreadSanitizer.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMERWICK_TSAN=ON
cmake --build build/tsan -j "$jobs" --target tst_frmopt2final tst_renderahead
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(pwd)/../../tests/tsan.supp" \
    ctest --output-on-failure -R '^tst_(frmopt2final|renderahead)$') || status=1

exit $status
