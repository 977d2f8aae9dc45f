#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game into a scratch root and checks it as a Debian maintainer
# would: the desktop entry, the AppStream metadata and the catalogue that a
# software centre composes from it, the icons at every size, the manual
# pages, the hardening of the binary, the licence information of the
# sources, and the Debian package with lintian.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
checks=0

fail() { echo "FAIL: $*" >&2; exit 1; }
passed() { checks=$((checks + 1)); }

sizes="16 24 32 48 64 128 256"

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }

expect_files() {
    root=$1
    for f in games/fartolet share/applications/fartolet.desktop share/metainfo/fartolet.metainfo.xml \
             share/man/man6/fartolet.6.gz share/man/ru/man6/fartolet.6.gz share/doc/fartolet/copyright \
             share/doc/fartolet/changelog.gz; do
        [ -f "$root/$f" ] || fail "missing $root/$f"
    done
    [ -x "$root/games/fartolet" ] || fail "fartolet is not executable"
    for size in $sizes; do
        icon="$root/share/icons/hicolor/${size}x${size}/apps/fartolet.png"
        [ -f "$icon" ] || fail "no icon at $size px"
        [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the $size px icon is $(png_size "$icon")"
    done
}

# Strict but for what only a domain or a web address of the project's own
# could satisfy, and it has neither: the id is not in reverse-DNS form, the
# developer has no such id, and a homepage is linked only once a packager
# names one (FARTOLET_PROJECT_URL). AppStream 0.16 (Debian 12) knows the
# <developer> block of AppStream 1.0 only as an unknown tag, said as info.
# One --override takes a list, the last one counts. AppStream 0.16 has no
# url-homepage-missing, and refuses to override it.
overrides=cid-desktopapp-is-not-rdns=info
appstreamcli validate --no-net --override=url-homepage-missing=info /dev/null 2>&1 | grep -q 'not recognized' ||
    overrides="$overrides,url-homepage-missing=info"
validate_metainfo() {
    appstreamcli validate --no-net --pedantic --override="$overrides" "$1" >"$scratch/validate.log" 2>&1 ||
        { cat "$scratch/validate.log"; fail "appstreamcli rejects $1"; }
}

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
expect_files "$scratch/usr"
passed

desktop=$scratch/usr/share/applications/fartolet.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Name=ФАРТОЛЁТ' "$desktop" || fail "desktop entry name"
grep -qx 'Categories=Game;' "$desktop" || fail "desktop entry category"
# Most people type е for ё: a search for «фартолет» must find the game.
grep -q '^Keywords\[ru\]=.*фартолет;' "$desktop" || fail "«фартолет» is no keyword"
passed

validate_metainfo "$scratch/usr/share/metainfo/fartolet.metainfo.xml"
validate_metainfo "$build/data/fartolet.metainfo.with-links.xml"
grep -q '<content_attribute id="money-gambling">mild</content_attribute>' \
    "$scratch/usr/share/metainfo/fartolet.metainfo.xml" || fail "content rating"
passed

# What a software centre shows: a catalogue with the game and its icon.
appstreamcli compose --no-net --origin=fartolet --prefix=/usr --result-root="$scratch/catalogue" "$scratch" \
    >"$scratch/compose.log" 2>&1 || { cat "$scratch/compose.log"; fail "appstreamcli compose"; }
zcat "$scratch"/catalogue/usr/share/swcatalog/xml/*.xml.gz | grep -q '<id>fartolet</id>' ||
    fail "the catalogue lacks the game"
zcat "$scratch"/catalogue/usr/share/swcatalog/xml/*.xml.gz | grep -q '<icon type="cached" width="64" height="64">' ||
    fail "the catalogue lacks the icon"
[ -f "$scratch/catalogue/usr/share/swcatalog/icons/fartolet/64x64/fartolet.png" ] || fail "no catalogue icon"
passed

for page in "$scratch/usr/share/man/man6/fartolet.6.gz" "$scratch/usr/share/man/ru/man6/fartolet.6.gz"; do
    zcat "$page" | grep -q '^\.TH FARTOLET 6 ' || fail "$page is no fartolet(6)"
    warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
zcat "$scratch/usr/share/man/ru/man6/fartolet.6.gz" | grep -q '^\.SH ОПИСАНИЕ' || fail "the Russian page"
passed

# Debian's hardening, and no search path of its own.
binary=$scratch/usr/games/fartolet
readelf -d "$binary" | grep -Eq 'RUNPATH|RPATH' && fail "the binary has a search path"
readelf -d "$binary" | grep -q BIND_NOW || fail "the binary is not linked with -z now"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "the binary is not linked with -z relro"
nm -D "$binary" | grep -q __stack_chk_fail || fail "the binary has no stack protector"
grep -q -- '-D_FORTIFY_SOURCE=2' "$build/compile_commands.json" || fail "the sources are not fortified"
passed

# The same with Debian's own tool, which fails on any "no" but these:
# - Fortify Source, "no, only unprotected functions found!": it says so when
#   no call in the binary has a size known at compile time, so there is
#   nothing to fortify; that the sources are fortified is checked above.
# - Control flow integrity: the marking survives the link only when every
#   object carries it, and the C library's start files carry none, on Debian
#   12 and 13 alike (checked here, so that the day they do, this fails).
# - Branch protection, which hardening-check on Debian 13 reports on every
#   architecture, is arm64's; it is asked for there only.
skips=--nofortify
start_files=$(gcc -print-file-name=Scrt1.o)
if readelf -n "$start_files" | grep -q 'x86 feature: IBT'; then
    :
else
    skips="$skips --nocfprotection"
fi
if hardening-check --help | grep -q -- --nobranchprotection && [ "$(dpkg --print-architecture)" != arm64 ]; then
    skips="$skips --nobranchprotection"
fi
# shellcheck disable=SC2086
hardening-check $skips "$binary" >"$scratch/hardening.log" 2>&1 || { cat "$scratch/hardening.log"; fail "hardening-check"; }
grep -Eq 'Fortify Source functions: (yes|no, only unprotected functions found!)' "$scratch/hardening.log" ||
    { cat "$scratch/hardening.log"; fail "hardening-check: fortification"; }
passed

# What the repository holds, without whatever else lies in the checkout.
tree=$scratch/tree
mkdir -p "$tree"
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$tree")
else
    cp -a "$source/." "$tree"
    rm -rf "$tree/build"
fi
"$source/scripts/reuse-lint" >"$scratch/reuse.log" 2>&1 || { cat "$scratch/reuse.log"; fail "reuse lint"; }
passed

# The packages are made as a Debian 13 login makes them, whose umask leaves
# new folders writable by the group: theirs are Debian's all the same.
umask 0002

# The same sources built at two places, one deeper than the other, give the
# same package and the same debug information, byte for byte. They are built
# as Release, whose flags carry no debug information of their own: the
# package's comes from Debian's.
package_at() {
    place=$scratch/$1
    mkdir -p "$place"
    cp -a "$tree/." "$place"
    (cd "$place" &&
        cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFARTOLET_BUILD_TESTS=OFF \
            -DFARTOLET_BUILD_BENCHMARKS=OFF "-DFARTOLET_MAINTAINER=Test Packager <packager@example.org>" &&
        cmake --build build --parallel "$(nproc)" &&
        cd build && SOURCE_DATE_EPOCH=1766534400 cpack -G DEB) >"$place.log" 2>&1 ||
        { tail -n 40 "$place.log"; fail "the build at $place"; }
}
package_at one/src
package_at two/deeper/src
readelf -S "$scratch"/one/src/build/fartolet_*.debug | grep -q '\.debug_info' ||
    fail "a Release build's package keeps no debug information"
for made in "$scratch"/one/src/build/fartolet_*; do
    other=$scratch/two/deeper/src/build/$(basename "$made")
    if ! cmp -s "$made" "$other"; then
        case $made in
        *.deb)
            dpkg-deb -x "$made" "$scratch/one/unpacked"
            dpkg-deb -x "$other" "$scratch/two/unpacked"
            diff -r "$scratch/one/unpacked" "$scratch/two/unpacked" || true
            ;;
        esac
        fail "$(basename "$made") differs between two build paths"
    fi
done
passed

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" \
    -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=Test Packager <packager@example.org>" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/package/fartolet_*.deb)
dpkg-deb -x "$deb" "$scratch/root"
expect_files "$scratch/root/usr"
# The binary stripped, and its debug information beside the package, found
# by the same build ID.
debug=$(ls "$scratch"/package/fartolet_*.debug)
build_id() { readelf -n "$1" 2>/dev/null | awk '/Build ID/ {print $3}'; }
[ -n "$(build_id "$scratch/root/usr/games/fartolet")" ] || fail "the binary has no build ID"
[ "$(build_id "$debug")" = "$(build_id "$scratch/root/usr/games/fartolet")" ] || fail "the debug file is another build's"
readelf -S "$scratch/root/usr/games/fartolet" | grep -q '\.debug_info' && fail "the packaged binary is not stripped"
readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "the debug file holds no debug information"
zcat "$scratch/root/usr/share/doc/fartolet/changelog.gz" | grep -q '^ -- Test Packager <packager@example.org>  ' ||
    fail "the changelog is not signed by the maintainer given to cpack"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libc6 libwayland-client0 fonts-dejavu-core qt6-translations-l10n; do
    echo "$depends" | grep -q "$needed" || fail "the package does not depend on $needed: $depends"
done
# Built on Qt's private native interface: the very Qt it was built with.
qt=$(dpkg-query -W -f='${Version}\n' libqt6core6 libqt6core6t64 2>/dev/null | sed -n 's/[+~-].*//p' | head -n 1)
echo "$depends" | grep -Eq "qt6-base(-private)?-abi \(= ${qt:-?}\)" ||
    fail "the package does not ask for the Qt it was built with (${qt:-unknown}): $depends"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Test Packager <packager@example.org>" ] || fail "maintainer"
passed

# A build on a Qt that no Debian package holds makes no package: it could
# not ask for the Qt it was built with.
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere"
: >"$elsewhere/libQt6Core.so.6"
cat >"$elsewhere/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(fartolet VERSION 1.0 LANGUAGES NONE)
add_library(Qt6::Core SHARED IMPORTED)
set_target_properties(Qt6::Core PROPERTIES IMPORTED_LOCATION $elsewhere/libQt6Core.so.6)
include($source/cmake/Packaging.cmake)
END
(cd "$elsewhere" && cmake -S . -B build "-DFARTOLET_MAINTAINER=Test Packager <packager@example.org>" &&
    cd build && cpack -G DEB) >"$elsewhere.log" 2>&1 && { cat "$elsewhere.log"; fail "cpack made a package on a Qt of no package"; }
tr -s ' \n' '  ' <"$elsewhere.log" | grep -q "QtDependency.cmake:[0-9]* (message): No Debian package can be made from this build: it uses the Qt at $elsewhere/libQt6Core.so.6, and no Debian package holds it" ||
    { cat "$elsewhere.log"; fail "cpack did not say why it made no package"; }
! ls "$elsewhere"/build/fartolet_*.deb >/dev/null 2>&1 || fail "a package was left"
passed

# Errors and warnings fail; informational tags are listed only.
lintian --fail-on error,warning --pedantic --display-info "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian"; }
grep -v '^running with root' "$scratch/lintian.log" || true
passed

echo "install check: $checks passed, 0 failed"
