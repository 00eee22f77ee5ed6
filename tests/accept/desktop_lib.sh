# Shared by the tests that drive the program under a window manager: source it after
# xvfb_lib.sh. It starts openbox before any window is mapped and gives screenshots, picture
# comparisons, windows by name and their geometry.

for tool in openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || fail "openbox did not start: $(cat "$work/openbox.out")"
show_logs() { echo "--- openbox:"; cat "$work/openbox.out"; }

shoot() { import -window root "$work/shot.png"; }
crop() { convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage "$5"; }
# Pixels that differ between two pictures, or (x y w h picture) between that region of the
# last screenshot and a picture.
differing() {
    if [ $# -eq 5 ]; then
        crop "$1" "$2" "$3" "$4" "$work/region.png"
        set -- "$work/region.png" "$5"
    fi
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "${n%%[^0-9]*}"
}

# Visible windows whose name matches the pattern, by default every window of the program.
windows() { xdotool search --onlyvisible --name "${1:-^Quazel}" 2>/dev/null | wc -l; }
main_window() { xdotool search --onlyvisible --name '^Quazel$' | head -n1; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
# X Y WIDTH HEIGHT of the inside of window $1, or $window (the window manager's frame left out;
# xdotool's position counts the frame of a reparenting window manager twice).
geometry() {
    local info
    info=$(xwininfo -id "${1:-$window}")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
