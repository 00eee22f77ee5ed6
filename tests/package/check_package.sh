#!/usr/bin/env bash
# The Debian package and `make install`: builds the package from the build tree with CPack
# and checks its fields, its exact file list, the desktop files with the desktop's own
# validators, the version everywhere, and lintian; then installs with a prefix and a
# DESTDIR and checks where the files land.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# Outputs are taken whole before they are searched: a reader that stops early (grep -q, head)
# would end the writer with SIGPIPE, which pipefail counts as a failure.
check() { # check WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

version=$("$build/quazel-render" --version | sed -n 's/^quazel-render //p')
[ -n "$version" ] || fail "quazel-render --version printed no version"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$work"/out/quazel_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }

check Package quazel "$(field Package)"
check Version "$version-1" "$(field Version)"
check Architecture "$(dpkg --print-architecture)" "$(field Architecture)"
check Section math "$(field Section)"
depends=$(field Depends)
# Worked out from the binaries, plus the font the dialogs need.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 fonts-vlgothic; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
[ -n "$(field Description)" ] || fail "no Description"

# Exactly these files and nothing else.
id=org.quazel.Quazel
expected=(
  usr/bin/quazel usr/bin/quazel-render usr/bin/quazel-farm
  usr/share/applications/$id.desktop
  usr/share/metainfo/$id.metainfo.xml
  usr/share/mime/packages/$id.xml
  usr/share/man/man1/quazel.1.gz usr/share/man/man1/quazel-render.1.gz
  usr/share/man/man1/quazel-farm.1.gz
  usr/share/doc/quazel/copyright usr/share/doc/quazel/changelog.Debian.gz
)
for s in 16 22 24 32 48; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
expected+=("usr/share/icons/hicolor/scalable/apps/$id.svg")
examples=$(cd "$(dirname "$0")/../../res/examples" && ls ./*.zq README.md)
for e in $examples; do expected+=("usr/share/quazel/examples/${e#./}"); done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort >"$work/listed"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff "$work/expected" "$work/listed" >"$work/listdiff" || { cat "$work/listdiff"; fail "file list"; }
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' | grep . && fail "files not owned by root"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
grep -q '^Comment\[ja\]=.' "$share/applications/$id.desktop" || fail "no Japanese comment"
grep -q '^Comment=.' "$share/applications/$id.desktop" || fail "no English comment"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" || fail "metainfo release is not $version"
grep -q '<screenshot type="default">' "$share/metainfo/$id.metainfo.xml" || fail "no screenshot"
changelog=$(zcat "$share/doc/quazel/changelog.Debian.gz")
check "changelog's version" "quazel ($version-1)" "$(sed -n '1s/^\([^ ]* [^ ]*\).*/\1/p' <<<"$changelog")"
for m in quazel quazel-render quazel-farm; do
  page=$(zcat "$share/man/man1/$m.1.gz")
  grep -q "^\.TH .*\"Quazel $version\"" <<<"$page" || fail "$m(1) is not of $version"
  warnings=$(LC_ALL=C.UTF-8 man --warnings -l -Tutf8 "$share/man/man1/$m.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$m(1): $warnings"
done
for s in 16 22 24 32 48; do
  check "icon ${s}" "PNG ${s}x${s}" \
    "$(identify -format '%m %wx%h' "$share/icons/hicolor/${s}x${s}/apps/$id.png")"
done
# The large sizes come from the scalable icon, which must draw.
rsvg-convert -w 256 -h 256 "$share/icons/hicolor/scalable/apps/$id.svg" -o "$work/icon256.png" ||
  fail "the scalable icon does not draw"
check "scalable icon at 256" "PNG 256x256" "$(identify -format '%m %wx%h' "$work/icon256.png")"
# The window's class is the one the menu entry names, so docks group the window under it.
grep -qx 'StartupWMClass=quazel' "$share/applications/$id.desktop" || fail "no StartupWMClass"
# The examples are where the manual page and the help say.
page=$(zcat "$share/man/man1/quazel.1.gz")
grep -q '/usr/share/quazel/examples' <<<"$page" || fail "quazel(1) does not name the examples' folder"
grep -q '/usr/share/quazel/examples' "$(dirname "$0")/../../res/zqhelp.html" ||
  fail "the help does not name the examples' folder"
"$build/quazel-render" --quiet --size 8x8 "$share/quazel/examples/seahorse.zq" "$work/e.bmp" ||
  fail "an installed example does not render"

# A .zq is a drawing for shared-mime-info, by name and by content, and the menu entry
# opens that type.
update-mime-database "$share/mime" >/dev/null # it notes that the folder is not on the search path
grep -qx '50:application/x-quazel-drawing:\*\.zq' "$share/mime/globs2" || fail "no glob for *.zq"
grep -qx '50:application/x-quazel-palette:\*\.lp' "$share/mime/globs2" || fail "no glob for *.lp"
grep -q '^MimeType=application/x-quazel-drawing;' "$share/applications/$id.desktop" ||
  fail "menu entry does not open drawings"
"$build/quazel-render" --quiet --size 4x4 "$work/d.bmp" --write-zq "$work/unnamed"
info=$(XDG_DATA_HOME="$share" XDG_DATA_DIRS="$share" gio info -a standard::content-type "$work/unnamed")
[[ "$info" == *"content-type: application/x-quazel-drawing"* ]] ||
  fail "a drawing without its extension is not recognised: $info"

# Both programs answer --version without a display, from the package's own binaries.
check "quazel --version" "quazel $version" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quazel" --version)"
check "quazel-render --version" "quazel-render $version" "$("$root/usr/bin/quazel-render" --version)"
help=$(env -u DISPLAY "$root/usr/bin/quazel" --help)
grep -q '^usage: quazel' <<<"$help" || fail "quazel --help"

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  grep -q '^E:' "$work/lintian" && fail "lintian reports errors"
fi

# make install: under PREFIX inside DESTDIR, nothing elsewhere.
DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/quazel >/dev/null
[ -x "$work/dest/opt/quazel/bin/quazel" ] || fail "install: no bin/quazel under the prefix"
[ -f "$work/dest/opt/quazel/share/applications/$id.desktop" ] || fail "install: no menu entry"
[ -f "$work/dest/opt/quazel/share/quazel/examples/seahorse.zq" ] || fail "install: no examples"
check "install: top folder" "opt" "$(ls "$work/dest")"

[ "$fails" -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }
echo "package $(basename "$deb") checked"
