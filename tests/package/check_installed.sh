#!/bin/sh
# Checks what the installed package put on this machine: every file it lists is there
# unchanged, and the program, its desktop entry, metainfo, icons and manual page stand in
# their standard places and validate.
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
    path=$(ldd /usr/bin/glimmerwick | awk -v l="$library" '$1 == l {print $3}')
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
echo "$sizes" | grep -qx 32 || fail "no 32 x 32 icon in the package"
# shellcheck disable=SC2086 # one word per size
/bin/sh "$data/check_icons.sh" /usr/share/icons/hicolor $sizes || fail "installed icons"

manual=/usr/share/man/man1/glimmerwick.1.gz
gzip -t "$manual" 2>/dev/null || fail "no readable manual page at $manual"

[ $status -eq 0 ] && echo "installed package: every file in place"
exit $status
