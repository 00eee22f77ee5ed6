# Shared by the tests that drive the program under a window manager: source it after
# xvfb_lib.sh. It starts openbox and gives screenshots, picture comparisons and window
# geometry.

for tool in openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || fail "openbox did not start"

shoot() { import -window root "$work/shot.png"; }
differing() { # x y w h picture: pixels of that screen region that differ from the picture
    convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage "$work/region.png"
    compare -metric AE "$work/region.png" "$5" null: 2>&1 | sed 's/[^0-9].*//'
}

windows() { xdotool search --onlyvisible --name '^Quazel' 2>/dev/null | wc -l; }
main_window() { xdotool search --onlyvisible --name '^Quazel$' | head -n1; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
# X Y WIDTH HEIGHT of the inside of window $1, or $window (the window manager's frame left out).
geometry() {
    local info
    info=$(xwininfo -id "${1:-$window}")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
