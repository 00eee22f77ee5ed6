#!/usr/bin/env bash
# The window drawing on every core, as a user meets it on a real X server (Xvfb) with a
# window manager (openbox): the window maximised, a zoom by dragging on the extended path,
# then the fixed-point path chosen in the NDP dialog and a second zoom; each picture equals
# the batch renderer's of the same view pixel for pixel. QUAZEL_ARGS (say --threads 1) is
# passed to the program. Usage: accept_threads.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=$(realpath "${1:?usage: accept_threads.sh QUAZEL QUAZEL_RENDER}")
render=$(realpath "${2:?usage: accept_threads.sh QUAZEL QUAZEL_RENDER}")
tag=accept_threads
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
command -v wmctrl >/dev/null || fail "wmctrl is missing (scripts/install-deps.sh)"
# shellcheck source=desktop_lib.sh
source "$(dirname "$0")/desktop_lib.sh"

# x y w h picture: the screen shows the picture there, to the pixel, as far as the screen
# reaches (a window moved partly off the screen shows the rest of its picture nowhere).
shows() {
    local vw=$(($3 < 1024 - $1 ? $3 : 1024 - $1)) vh=$(($4 < 768 - $2 ? $4 : 768 - $2))
    convert "$5" -crop "${vw}x${vh}+0+0" +repage "$work/visible.png"
    shoot
    [ "$(differing "$1" "$2" "$vw" "$vh" "$work/visible.png")" = "0" ]
}

# shellcheck disable=SC2086
"$app" ${QUAZEL_ARGS:-} >"$work/out" 2>&1 &
app_pid=$!
wait_for 200 eval '[ "$(windows)" -ge 2 ]' || fail "no title screen"
window=$(main_window)
box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Return
wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the title screen did not close"

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_for 50 eval 'geometry; [ "$WIDTH" -gt 900 ]' || fail "the window was not maximised"
sleep 0.5
geometry

# The menu bar's height: the offset at which the screen shows the start-up picture.
menu=
find_menu() {
    shoot
    for m in $(seq 12 48); do
        "$render" --quiet --size "${WIDTH}x$((HEIGHT - m))" "$work/start.bmp" >/dev/null
        if [ "$(differing "$X" $((Y + m)) "$WIDTH" $((HEIGHT - m)) "$work/start.bmp")" = "0" ]; then
            menu=$m
            return 0
        fi
    done
    return 1
}
wait_for 150 find_menu || fail "the maximised window does not show the start-up picture"
cw=$WIDTH ch=$((HEIGHT - menu))
echo "$tag: maximised ${cw}x${ch} start-up picture drawn"

# The view the program holds, as the Condition dialog writes it.
zx=-0.75 zy=0 zw=4
# Drags $3 pixels sideways from client (px, py) and takes the Condition dialog's proposal;
# the expected view follows the program's arithmetic through the dialog's 16-digit texts.
zoom() {
    local px=$1 py=$2 len=$3 dialog
    at_current_size
    read -r zx zy zw <<<"$(awk -v px="$px" -v py="$py" -v len="$len" -v W="$cw" -v H="$ch" \
        -v cx="$zx" -v cy="$zy" -v w="$zw" 'BEGIN {
        h = (H * w) / W
        printf "%+21.15e %+21.15e %+21.15e\n", (px / W - 0.5) * w + cx, (py / H - 0.5) * h + cy, len * w / W }')"
    xdotool mousemove $((X + px)) $((Y + menu + py)) mousedown 1 \
        mousemove $((X + px + 20)) $((Y + menu + py + 5)) mousemove $((X + px + len)) $((Y + menu + py + 5)) mouseup 1
    wait_for 50 eval '[ "$(windows)" -ge 2 ]' || fail "the drag opened no Condition dialog"
    dialog=$(xdotool search --onlyvisible --name 'Condition' | tail -n1)
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    xdotool key Return
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the Condition dialog did not close"
}

# Openbox takes the maximised state away while a dialog holds the window still, and may move
# it; the program then draws the same view at the new size.
at_current_size() {
    geometry
    cw=$WIDTH ch=$((HEIGHT - menu))
}

expect_view() { # path option, file
    at_current_size
    "$render" --quiet "$1" --size "${cw}x${ch}" --center "$zx,$zy" --width "$zw" "$2" >/dev/null ||
        fail "quazel-render failed"
    wait_for 300 shows "$X" $((Y + menu)) "$cw" "$ch" "$2" ||
        fail "the window's picture is not the renderer's ($1, centre $zx,$zy width $zw)"
}

zoom 400 300 120
expect_view --ndp "$work/zoom-ndp.bmp"
echo "$tag: zoom on the extended path equals quazel-render --ndp"

# Operation > NDP: the NDP OFF button, at its place in the 132 x 82 dialog-unit template.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key alt+o
sleep 0.3
xdotool key n
wait_for 50 eval '[ "$(windows)" -ge 2 ]' || fail "Operation > NDP opened no dialog"
geometry "$(xdotool search --onlyvisible --name 'NDP' | tail -n1)"
xdotool mousemove $((X + WIDTH * 100 / 132)) $((Y + HEIGHT * 75 / 164)) click 1
sleep 0.2
xdotool mousemove $((X + WIDTH * 97 / 132)) $((Y + HEIGHT * 135 / 164)) click 1
wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the NDP dialog did not close"

zoom 560 300 60
expect_view --fixed "$work/zoom-fixed.bmp"
echo "$tag: zoom on the fixed-point path equals quazel-render --fixed"

kill "$app_pid"
app_pid=
echo "$tag: passed"
