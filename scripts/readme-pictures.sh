#!/usr/bin/env bash
# Makes the README's two pictures, committed under doc/: a screenshot of Quazel under Xvfb
# with openbox, driven by real input (the start-up picture, a zoom by dragging, and a second
# drag that opens the Condition dialog), and a Julia set drawn by quazel-render as a PNG.
#   scripts/readme-pictures.sh [BUILD_DIR]     (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app=$build/quazel
render=$build/quazel-render
[ -x "$app" ] && [ -x "$render" ] || { echo "build first: make build"; exit 1; }
export LC_ALL=C
tag=pictures
# shellcheck source=../tests/accept/xvfb_lib.sh
source tests/accept/xvfb_lib.sh

"$render" --quiet --julia -0.8,0.156 --center 0,0 --width 3.2 --limit 400 --size 640x400 \
    doc/quazel-render-julia.png
echo "pictures: doc/quazel-render-julia.png"

openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || fail "openbox did not start"

"$app" >"$work/out" 2>&1 &
app_pid=$!
windows() { xdotool search --onlyvisible --name '^Quazel' 2>/dev/null | wc -l; }
two_windows() { [ "$(windows)" -ge 2 ]; }
wait_for 200 two_windows || fail "no title screen"
window=$(xdotool search --onlyvisible --name '^Quazel$')
window=${window%%$'\n'*} # the main window, shown first
box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
xdotool windowfocus --sync "$box"
xdotool key Return # Yes on the title screen
one_window() { [ "$(windows)" -eq 1 ]; }
wait_for 50 one_window || fail "the title screen stayed"
xdotool windowsize --sync "$window" 640 460
xdotool windowmove --sync "$window" 40 60
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; } # X Y WIDTH HEIGHT

# The screen once it stops changing: the picture is complete.
settled() {
    import -window root "$work/a.png"
    sleep 0.5
    import -window root "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//')" = 0 ]
}
drag() { # client x y, then the sideways length
    geometry "$window"
    local menu=20 x=$((X + $1)) y=$((Y + 20 + $2))
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + $3 / 2)) "$y" \
        mousemove $((x + $3)) "$y" mouseup 1
}
dialog_open() { [ "$(windows)" -ge 2 ]; }
wait_for 100 settled || fail "the start-up picture did not finish"
# Operation > Condition: a view of the seahorse valley at a higher limit.
xdotool windowfocus --sync "$window"
xdotool key alt+o
sleep 0.3
xdotool key c
wait_for 50 dialog_open || fail "Operation > Condition opened no dialog"
dialog=$(xdotool search --onlyvisible --name 'Condition' | tail -n1)
xdotool windowfocus --sync "$dialog"
geometry "$dialog"
field() { # x y (from the dialog's client origin) text
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1 key ctrl+a
    xdotool type -- "$3"
}
field 130 44 -0.7453
field 130 68 0.1127
field 130 141 0.012
field 140 174 400
xdotool key Return
wait_for 50 one_window || fail "the Condition dialog stayed"
wait_for 200 settled || fail "the zoomed picture did not finish"
drag 300 240 100
wait_for 50 dialog_open || fail "the second drag opened no Condition dialog"
wait_for 50 settled || true

# The main window and the dialog with their frames.
geometry "$window"
left=$((X - 10)) top=$((Y - 46)) right=$((X + WIDTH + 10)) bottom=$((Y + HEIGHT + 10))
dialog=$(xdotool search --onlyvisible --name 'Condition' | tail -n1)
geometry "$dialog"
((X - 10 < left)) && left=$((X - 10))
((Y - 46 < top)) && top=$((Y - 46))
((X + WIDTH + 10 > right)) && right=$((X + WIDTH + 10))
((Y + HEIGHT + 10 > bottom)) && bottom=$((Y + HEIGHT + 10))
((left < 0)) && left=0
((top < 0)) && top=0
import -window root "$work/shot.png"
convert "$work/shot.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    doc/quazel-window.png
echo "pictures: doc/quazel-window.png"
