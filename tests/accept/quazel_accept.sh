#!/usr/bin/env bash
# Quazel as a new user meets it, on a real X server (Xvfb): the title screen answered with
# the keyboard, the start-up picture checked against the batch renderer's picture of the
# same view, a resize, a zoom by dragging, and a picture larger than the window seen through
# its scroll bars. Usage: quazel_accept.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=${1:?usage: quazel_accept.sh QUAZEL QUAZEL_RENDER}
render=${2:?usage: quazel_accept.sh QUAZEL QUAZEL_RENDER}
tag=accept
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"

shoot() { import -window root "$work/shot.png"; }

# Pixels of the screen region W×H at (x, y) that differ from the picture file $5.
differing() {
    convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage "$work/region.png"
    compare -metric AE "$work/region.png" "$5" null: 2>&1 | sed 's/[^0-9].*//'
}

# The batch renderer's picture of a view at a size, as the program draws it (its default
# path and colours are the program's on this machine).
expect() { # file, size, then renderer options
    local file=$1 size=$2
    shift 2
    "$render" --quiet --size "$size" "$@" "$file" >/dev/null || fail "quazel-render $* failed"
}

shows() { # x y w h picture: the screen shows the picture there, to the pixel
    shoot
    [ "$(differing "$@")" = "0" ]
}

"$app" >"$work/out" 2>&1 &
app_pid=$!

# The title screen: the main window and, above it, the question box.
windows() { xdotool search --onlyvisible --name '^Quazel' 2>/dev/null | wc -l; }
two_windows() { [ "$(windows)" -ge 2 ]; }
wait_for 200 two_windows || fail "no title screen"
window=$(xdotool search --onlyvisible --name '^Quazel$' | head -n1)
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; } # X Y WIDTH HEIGHT
geometry
[ "$WIDTH" -eq 400 ] && [ "$HEIGHT" -eq 300 ] || fail "window is ${WIDTH}x${HEIGHT}, not 400x300"
box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
xdotool windowfocus --sync "$box"
xdotool key Return # Yes

# The start-up picture fills the client area below the menu bar. The bar's height is found
# as the offset at which the screen matches the rendered picture.
menu=
drawn_at() { # menu height candidate
    expect "$work/start.bmp" "${WIDTH}x$((HEIGHT - $1))"
    [ "$(differing "$X" $((Y + $1)) "$WIDTH" $((HEIGHT - $1)) "$work/start.bmp")" = "0" ]
}
find_menu() {
    shoot
    for m in $(seq 12 48); do
        if drawn_at "$m"; then menu=$m; return 0; fi
    done
    return 1
}
wait_for 100 find_menu || fail "the window does not show the start-up picture"
echo "accept: start-up picture drawn (menu bar $menu pixels)"

# A bigger window draws the picture anew at the new size.
xdotool windowsize "$window" 520 380
wait_for 50 eval 'geometry; [ "$WIDTH" -eq 520 ]' || fail "the window did not resize"
expect "$work/big.bmp" "520x$((380 - menu))"
wait_for 150 shows "$X" $((Y + menu)) 520 $((380 - menu)) "$work/big.bmp" ||
    fail "the resized window does not show the picture at its new size"
echo "accept: resized picture drawn"

# Zoom: press at client (300, 100), drag 52 pixels sideways, release; Enter takes the
# Condition dialog's proposal. The expected view follows the same arithmetic, through the
# dialog's 16-digit texts.
cw=520 ch=$((380 - menu))
read -r zx zy zw <<<"$(awk -v px=300 -v py=100 -v W="$cw" -v H="$ch" 'BEGIN {
    w = 4.0; h = (H * w) / W
    printf "%+21.15e %+21.15e %+21.15e\n", (px / W - 0.5) * w + -0.75, (py / H - 0.5) * h + 0, 52 * w / W }')"
xdotool mousemove $((X + 300)) $((Y + menu + 100)) mousedown 1 \
    mousemove $((X + 330)) $((Y + menu + 110)) mousemove $((X + 352)) $((Y + menu + 110)) mouseup 1
dialog_open() { [ "$(windows)" -ge 2 ]; }
wait_for 50 dialog_open || fail "the drag opened no Condition dialog"
dialog=$(xdotool search --onlyvisible --name 'Condition' | tail -n1)
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog"
xdotool key Return
expect "$work/zoom.bmp" "${cw}x${ch}" --center "$zx,$zy" --width "$zw"
wait_for 200 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/zoom.bmp" ||
    fail "the zoomed picture is not drawn (centre $zx,$zy width $zw)"
echo "accept: zoomed picture drawn"

# Size: a computation size of 1000 × 700 behind the same display size. The dialog opens from
# the menu; Tab leads from the mode to the four fields; the question is answered Yes.
xdotool windowfocus --sync "$window"
xdotool key alt+o
sleep 0.3
xdotool key s
wait_for 50 dialog_open || fail "Operation > Size opened no dialog"
dialog=$(xdotool search --onlyvisible --name 'Size' | tail -n1)
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog"
xdotool key Tab Tab Tab ctrl+a
xdotool type 1000
xdotool key Tab ctrl+a
xdotool type 700
xdotool key Return
box_open() { [ "$(windows)" -ge 3 ]; }
wait_for 50 box_open || fail "OK asked no question"
box=$(xdotool search --onlyvisible --name 'Size' | tail -n1)
xdotool windowfocus --sync "$box"
xdotool key Return # Yes
wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the Size dialog did not close"
wait_for 50 eval 'geometry; [ "$WIDTH" -gt "$cw" ]' || fail "the window did not make room for scroll bars"
vbar=$((WIDTH - cw)) hbar=$((HEIGHT - menu - ch))
[ "$vbar" -gt 0 ] && [ "$hbar" -gt 0 ] || fail "no scroll bars (window ${WIDTH}x${HEIGHT})"
expect "$work/large.bmp" 1000x700 --center "$zx,$zy" --width "$zw"
convert "$work/large.bmp" -crop "${cw}x${ch}+0+0" +repage "$work/large-left.png"
wait_for 300 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/large-left.png" ||
    fail "the window does not show the top left of the 1000x700 picture"
echo "accept: 1000x700 picture behind scroll bars"

# A click in the horizontal bar right of its thumb pages right by the client width.
xdotool mousemove $((X + cw - 2 * hbar)) $((Y + HEIGHT - hbar / 2)) click 1
page=$((cw < 1000 - cw ? cw : 1000 - cw))
convert "$work/large.bmp" -crop "${cw}x${ch}+${page}+0" +repage "$work/large-right.png"
wait_for 50 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/large-right.png" ||
    fail "paging right did not move the picture by $page pixels"
echo "accept: scrolling moves the picture"

kill "$app_pid"
app_pid=
echo "accept: passed"
