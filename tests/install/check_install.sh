#!/bin/sh
# Installs the game into a scratch root, validates its desktop entry and
# AppStream metadata, builds the Debian package and looks inside it.
#   check_install.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_files() {
    root=$1
    for f in bin/fartolet share/applications/fartolet.desktop share/metainfo/fartolet.metainfo.xml \
             share/icons/hicolor/32x32/apps/fartolet.png; do
        [ -f "$root/$f" ] || fail "missing $root/$f"
    done
    [ -x "$root/bin/fartolet" ] || fail "fartolet is not executable"
}

# The id is not in reverse-DNS form: the project has no domain of its own.
validate_metainfo() {
    appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$1" ||
        fail "appstreamcli rejects $1"
}

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
expect_files "$scratch/usr"
desktop-file-validate "$scratch/usr/share/applications/fartolet.desktop" || fail "desktop-file-validate"
grep -qx 'Name=ФАРТОЛЁТ' "$scratch/usr/share/applications/fartolet.desktop" || fail "desktop entry name"
grep -qx 'Categories=Game;' "$scratch/usr/share/applications/fartolet.desktop" || fail "desktop entry category"
validate_metainfo "$scratch/usr/share/metainfo/fartolet.metainfo.xml"
validate_metainfo "$build/data/fartolet.metainfo.with-links.xml"
head -c 8 "$scratch/usr/share/icons/hicolor/32x32/apps/fartolet.png" | od -An -c | grep -q 'P   N   G' ||
    fail "the desktop icon is no PNG"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null) ||
    fail "cpack"
deb=$(ls "$scratch"/package/fartolet_*.deb)
dpkg-deb -x "$deb" "$scratch/root"
expect_files "$scratch/root/usr"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libc6 fonts-dejavu-core; do
    echo "$depends" | grep -q "$needed" || fail "the package does not depend on $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
echo "install check: 1 passed, 0 failed"
