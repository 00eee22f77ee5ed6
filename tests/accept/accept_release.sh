#!/usr/bin/env bash
# Quazel installed as a user's desktop has it, under Xvfb with openbox: `make install` into a
# staging folder, the caches rebuilt as the package's triggers rebuild them, and a drawing
# opened the way
# a file manager opens it (gio open, through the menu entry's MimeType and Exec). The program
# must start on that drawing, with its own icon on the window.
#   accept_release.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C
build=$(cd "${1:?usage: accept_release.sh BUILD_DIR}" && pwd)
tag=accept_release
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
for tool in openbox gio update-mime-database update-desktop-database xprop; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.out"
update-mime-database "$stage/usr/share/mime" 2>/dev/null
update-desktop-database "$stage/usr/share/applications"
export PATH="$stage/usr/bin:$PATH" XDG_DATA_DIRS="$stage/usr/share:/usr/share"
export XDG_DATA_HOME="$work/home-data" XDG_CONFIG_HOME="$work/home-config"

# shellcheck source=desktop_lib.sh
source "$(dirname "$0")/desktop_lib.sh"

# A drawing as Save leaves it, under a name without its extension too: the type is known by
# name and by content.
drawing="$work/julia.zq"
"$stage/usr/bin/quazel-render" --quiet --julia -0.8,0.156 --center 0,0 --width 3 --size 200x150 \
    "$work/julia.bmp" --write-zq "$drawing"
cp "$drawing" "$work/unnamed"
for f in "$drawing" "$work/unnamed"; do
    type=$(gio info -a standard::content-type "$f" | sed -n 's/.*content-type: //p')
    [ "$type" = application/x-quazel-drawing ] || fail "$f is of type '$type'"
done
# Outputs are taken whole before they are searched: a reader that stops early would end the
# writer with SIGPIPE, which pipefail counts as a failure.
opener=$(gio mime application/x-quazel-drawing)
[[ "$opener" == "Default application"*"org.quazel.Quazel.desktop"* ]] ||
    fail "Quazel does not open drawings: $opener"
echo "$tag: a .zq is a Quazel drawing, opened by Quazel"

gio open "$drawing"
started() { [ "$(windows)" -ge 1 ]; }
wait_for 200 started || fail "gio open started no Quazel window"
window=$(xdotool search --onlyvisible --name '^Quazel$')
window=${window%%$'\n'*}
app_pid=$(xdotool getwindowpid "$window")
cmdline=$(tr '\0' ' ' <"/proc/$app_pid/cmdline")
exe=$(readlink "/proc/$app_pid/exe")
[ "$exe" = "$stage/usr/bin/quazel" ] || fail "started $exe, not the installed program"
[ "$cmdline" = "quazel $drawing " ] || fail "started as '$cmdline'"
echo "$tag: the menu entry started the installed program on the drawing"
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ "$icon" == *"Icon (32 x 32)"* ]] ||
    fail "the window has not the program's 32 x 32 icon: ${icon:0:200}"
echo "$tag: the window shows the program's icon"
# Docks and task bars group a window under the entry whose StartupWMClass is its class.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$stage/usr/share/applications/org.quazel.Quazel.desktop")
[ -n "$wm_class" ] && [ "$wm_class" = "$entry_class" ] ||
    fail "the window's class '$wm_class' is not the menu entry's '$entry_class'"
echo "$tag: the window's class is the menu entry's"
import -window root "$work/shot.png"
kill "$app_pid"
