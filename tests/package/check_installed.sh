#!/bin/sh
# Checks what the installed package put on this machine: every file it lists is there
# unchanged; the program, its desktop entry, metainfo, icons, manual page, copyright file and
# change log stand in their standard places and validate; the program is hardened and stripped.
set -u
data=$(cd "$(dirname "$0")/../../data" && pwd)
status=0

fail() {
    echo "FAIL: $*"
    status=1
}

dpkg-query -W -f='${Status}' glimmerwick 2>/dev/null | grep -q "install ok installed" || fail "glimmerwick is not installed"
problems=$(dpkg --verify glimmerwick 2>&1) || fail "dpkg --verify: $problems"
[ -z "$problems" ] || fail "installed files differ from the package: $problems"
[ -x /usr/bin/glimmerwick ] || fail "no /usr/bin/glimmerwick"

# Every library the program links comes from a package that it depends on.
depends=$(dpkg-query -W -f='${Depends}' glimmerwick 2>/dev/null | tr -d ' ' | tr ',|' '\n\n' | sed 's/(.*//')
for library in $(readelf -d /usr/bin/glimmerwick | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The dynamic loader is listed by its own path, every other library as "name => path".
    path=$(ldd /usr/bin/glimmerwick | awk -v l="$library" '$1 == l {print $3} $1 ~ ("/" l "$") {print $1}')
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null)
    owner=${owner%%:*}
    if [ -z "$owner" ]; then
        fail "$library ($path) belongs to no package"
    elif ! echo "$depends" | grep -qx "$owner"; then
        fail "$library comes from $owner, which the package does not depend on"
    fi
done

entry=/usr/share/applications/glimmerwick.desktop
problems=$(desktop-file-validate "$entry" 2>&1) && [ -z "$problems" ] || fail "$entry: $problems"
metainfo=/usr/share/metainfo/com.example.glimmerwick.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 || fail "$metainfo does not validate"

sizes=$(dpkg -L glimmerwick | sed -n 's|^/usr/share/icons/hicolor/\([0-9]*\)x[0-9]*/apps/glimmerwick\.png$|\1|p' | sort -n)
for size in 16 22 24 32 48 64 128 256; do
    echo "$sizes" | grep -qx "$size" || fail "no $size x $size icon in the package"
done
# shellcheck disable=SC2086 # one word per size
/bin/sh "$data/check_icons.sh" /usr/share/icons/hicolor $sizes || fail "installed icons"

manual=/usr/share/man/man1/glimmerwick.1.gz
gzip -t "$manual" 2>/dev/null || fail "no readable manual page at $manual"

doc=/usr/share/doc/glimmerwick
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" 2>/dev/null ||
    fail "no machine-readable $doc/copyright"
grep -q "^License: Expat" "$doc/copyright" 2>/dev/null || fail "$doc/copyright names no licence"
version=$(dpkg-query -W -f='${Version}' glimmerwick 2>/dev/null)
[ "$(zcat "$doc/changelog.gz" 2>/dev/null | dpkg-parsechangelog -l - -S Version 2>/dev/null)" = "$version" ] ||
    fail "$doc/changelog.gz does not start with version $version"

# Hardened and stripped, as Debian builds it.
binary=/usr/bin/glimmerwick
readelf -h "$binary" | grep -q "Type:.*DYN" || fail "$binary is not position-independent"
readelf -d "$binary" | grep -q "BIND_NOW" || fail "$binary is not linked with bindnow"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "$binary has no read-only relocations"
readelf -sW --dyn-syms "$binary" | grep -q "__stack_chk_fail" || fail "$binary has no stack protector"
readelf -sW --dyn-syms "$binary" | grep -q "_chk@" || fail "$binary uses no fortified functions"
readelf -SW "$binary" | grep -Eq " \.(symtab|debug_info|comment) " && fail "$binary is not stripped"
readelf -d "$binary" | grep -Eq "\((RPATH|RUNPATH)\)" && fail "$binary has a run path"

[ $status -eq 0 ] && echo "installed package: every file in place"
exit $status
