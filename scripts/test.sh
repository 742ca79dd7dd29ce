#!/bin/sh
# Installs what is missing, then builds and runs every test twice: an ordinary build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. In between it builds the Debian
# package from the ordinary build, checks it with lintian, installs it, runs the desktop tests
# against the installed program and removes the package again; and a small clang build runs
# the picture loader's fuzz target once over its seed corpus. Last, every QtTest program
# runs under ThreadSanitizer (the folder lists, the pickers and the slide show start threads).
#
# usage: scripts/test.sh     (JOBS=N sets the number of parallel jobs; default: every core)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

jobs=${JOBS:-$(nproc)}
status=0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# --- ordinary build ----------------------------------------------------------------------

# Hardened as the package is built, since the package is made from this build; the benchmarks
# are built too (not run), so that they keep up with the code.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMERWICK_HARDENING=ON -DGLIMMERWICK_WERROR=ON \
    -DGLIMMERWICK_BENCHMARKS=ON
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1

# --- the package -------------------------------------------------------------------------

# The machine is left as it was found: the package, and any package installed only for it,
# is removed at the end, however the run ends, unless it was installed before.
installed() {
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"
}
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort
}
was_installed=no
installed glimmerwick && was_installed=yes
installed_packages >build/test/packages-before.txt
remove_package() {
    [ "$was_installed" = no ] && installed glimmerwick || return 0
    added=$(installed_packages | comm -13 build/test/packages-before.txt - | grep -vx glimmerwick || true)
    # shellcheck disable=SC2086 # one word per package
    echo "Removing the package: glimmerwick" $added
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 glimmerwick $added
}
trap remove_package EXIT
trap 'exit 130' INT TERM

# Build it, check it, install it and run every desktop test against the installed program,
# so that a file or a runtime dependency missing from it fails here.
rm -f build/test/glimmerwick_*.deb
if (cd build/test && cpack -G DEB) && package=$(ls "$PWD"/build/test/glimmerwick_*.deb); then
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$package" ||
        { echo "package: lintian found problems"; status=1; }
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends \
            -o DPkg::Lock::Timeout=300 "$package" &&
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
        echo "package: not installed, or not as it should be"
        status=1
    fi
else
    echo "package: not built"
    status=1
fi
remove_package
trap - EXIT

# --- fuzzing -----------------------------------------------------------------------------

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGLIMMERWICK_FUZZ=ON -DGLIMMERWICK_WERROR=ON
cmake --build build/fuzz -j "$jobs" --target fuzz_picture
(cd build/fuzz && ctest --output-on-failure -R '^fuzz_') || status=1

# --- sanitized build ---------------------------------------------------------------------

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLIMMERWICK_SANITIZE=ON -DGLIMMERWICK_WERROR=ON
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
(cd build/sanitize && ctest --output-on-failure -j "$jobs") || status=1

# Every QtTest program under ThreadSanitizer: the folder lists read on worker threads (so
# every picker does), the slide show makes its slides ahead on one. A failing allocation
# returns null, as it does without the checker, for the test that runs out of memory.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMERWICK_TSAN=ON -DGLIMMERWICK_WERROR=ON
cmake --build build/tsan -j "$jobs"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 allocator_may_return_null=1 suppressions=$(pwd)/../../tests/tsan.supp" \
    ctest --output-on-failure -j "$jobs" -R '^tst_') || status=1

exit $status
