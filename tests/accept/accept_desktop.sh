#!/usr/bin/env bash
# Quazel as a desktop program under a window manager (Xvfb + openbox), driven by real input:
# a maximised window stays maximised, in place and unchanged through every dialog and box,
# and at QT_SCALE_FACTOR=2 the window is as large on the screen as at scale 1, with twice
# the pixels, its picture the renderer's pixel for pixel and the title picture one to one;
# the wheel, Shift+wheel and the keys scroll a picture larger than the window, F10 opens the
# menu; and the title box and the Size dialog in English and in Japanese sessions (their
# screenshots are kept in $TMPDIR). Usage: accept_desktop.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=${1:?usage: accept_desktop.sh QUAZEL QUAZEL_RENDER}
render=${2:?usage: accept_desktop.sh QUAZEL QUAZEL_RENDER}
res=$(cd "$(dirname "$0")/../../res" && pwd)
tag=accept_desktop
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
for tool in wmctrl xrdb; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

# shellcheck source=openbox_lib.sh
source "$(dirname "$0")/openbox_lib.sh"
maximised() { xprop -id "$main" _NET_WM_STATE | grep -q 'MAXIMIZED_VERT.*MAXIMIZED_HORZ\|MAXIMIZED_HORZ.*MAXIMIZED_VERT'; }

# A menu item by its letters, and the window it opens by name, into $dialog.
open_dialog() { # menu letter, item letter, window name
    local name=$3 # seen by the eval below, which runs with wait_for's arguments
    focus "$main"
    xdotool key "alt+$1"
    sleep 0.3
    xdotool key "$2"
    wait_for 50 eval '[ "$(windows "$name")" -ge 1 ]' || fail "Alt+$1 $2 opened no $name window"
    dialog=$(xdotool search --onlyvisible --name "$name" | head -n1)
}

# ---- Maximised through every dialog and box.
start_app
answer_title
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
wait_for 50 maximised || fail "the window did not maximise"
sleep 3 # the drawing at the maximised size completes
geometry "$main"
mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
[ "$mw" -gt 900 ] || fail "the maximised window is only $mw pixels wide"

through() { # what it is, window name to wait for, keys that open it, keys that cancel it
    local what=$1 name=$2 open=$3 cancel=$4
    shoot
    crop "$mx" "$my" "$mw" "$mh" "$work/before.png"
    focus "$main"
    # shellcheck disable=SC2086
    xdotool key $open
    wait_for 50 eval '[ "$(windows "$name")" -ge 2 ]' || fail "$what did not open"
    local dialog
    dialog=$(xdotool search --onlyvisible --name "$name" | tail -n1)
    sleep 0.5
    maximised || fail "the window lost its maximised state under $what"
    focus "$dialog"
    # shellcheck disable=SC2086
    xdotool key $cancel
    wait_for 50 eval '[ "$(windows "$name")" -le 1 ]' || fail "$what did not close"
    sleep 0.7
    maximised || fail "the window is not maximised after $what"
    geometry "$main"
    [ "$X,$Y,$WIDTH,$HEIGHT" = "$mx,$my,$mw,$mh" ] ||
        fail "after $what the window is at $X,$Y ${WIDTH}x$HEIGHT, not $mx,$my ${mw}x$mh"
    shoot
    crop "$mx" "$my" "$mw" "$mh" "$work/after.png"
    [ "$(differing "$work/before.png" "$work/after.png")" = "0" ] ||
        fail "the picture changed under $what"
    echo "$tag: maximised through $what"
}
# Each name matches the main window too, so "open" is two windows of that name.
through Condition 'Quazel' "alt+o c" Escape
through Size 'Quazel' "alt+o s" Escape
through "Save As" 'Quazel' "alt+f a" Escape
through "the palette editor" 'Quazel' "alt+o p e" Escape
through "the quit question" '^Quazel$' "alt+f x" n
stop_app

# ---- At QT_SCALE_FACTOR=2: as large on the screen, twice the pixels, crisp.
start_app
geometry "$main"
w1=$WIDTH h1=$HEIGHT
answer_title
stop_app
start_app QT_SCALE_FACTOR=2
shoot
cp "$work/shot.png" "$work/title-box-2.png"
answer_title
geometry "$main"
[ "$WIDTH" -eq $((2 * w1)) ] && [ "$HEIGHT" -eq $((2 * h1)) ] ||
    fail "at scale 2 the window is ${WIDTH}x$HEIGHT screen pixels, not twice ${w1}x$h1"
matches_at() { # width height: the client below a menu bar of some height shows the picture
    local w=$1 h=$2 m
    geometry "$main"
    shoot
    for m in $(seq 20 2 120); do
        "$render" --quiet --size "${w}x$((h - m))" "$work/scaled.bmp" >/dev/null ||
            fail "quazel-render failed"
        crop "$X" $((Y + m)) "$w" $((h - m)) "$work/region.png"
        if [ "$(differing "$work/region.png" "$work/scaled.bmp")" = "0" ]; then
            menu=$m
            return 0
        fi
    done
    return 1
}
wait_for 100 matches_at "$WIDTH" "$HEIGHT" ||
    fail "at scale 2 the picture is not the renderer's, pixel for pixel"
echo "$tag: at scale 2 the window is ${WIDTH}x$HEIGHT, its picture the renderer's (menu bar $menu pixels)"

# The About dialog's title frame shows the title picture one screen pixel to one of its own:
# the picture's cyan bounds are exactly 300 × 200 and the crop equals res/title.bmp.
open_dialog h a ABOUT
sleep 0.5
geometry "$dialog"
shoot
crop "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/about-2.png"
cp "$work/about-2.png" "${TMPDIR:-/tmp}/$tag-about-scale2.png"
bounds=$(convert "$work/about-2.png" -fill black +opaque '#00FFFF' -trim -format '%w %h %X %Y' info:)
read -r tw th tx ty <<<"${bounds//+/}"
[ "$tw" -eq 300 ] && [ "$th" -eq 200 ] || fail "at scale 2 the title picture is ${tw}x$th on the screen"
convert "$work/about-2.png" -crop "300x200+$tx+$ty" +repage "$work/title-shown.png"
[ "$(differing "$work/title-shown.png" "$res/title.bmp")" = "0" ] ||
    fail "at scale 2 the title frame does not show the title picture pixel for pixel"
echo "$tag: at scale 2 the title frame shows the title picture pixel for pixel"
stop_app

# ---- A desktop that asks for 1.5 (Xft.dpi 144) gets the whole factor 2: crisp, and large.
echo 'Xft.dpi: 144' | xrdb -merge
start_app
answer_title
geometry "$main"
[ "$WIDTH" -eq $((2 * w1)) ] && [ "$HEIGHT" -eq $((2 * h1)) ] ||
    fail "at Xft.dpi 144 the window is ${WIDTH}x$HEIGHT screen pixels, not twice ${w1}x$h1"
wait_for 100 matches_at "$WIDTH" "$HEIGHT" ||
    fail "at Xft.dpi 144 the picture is not the renderer's, pixel for pixel"
echo "$tag: a desktop at 1.5 gets twice the pixels, the renderer's picture"
stop_app
xprop -root -remove RESOURCE_MANAGER

# ---- A picture larger than the window: the wheel, Shift+wheel and the keys scroll it.
"$render" --quiet --size 1600x1200 "$work/large.bmp" >/dev/null || fail "quazel-render failed"
start_app
answer_title
sleep 2
open_dialog o s Size
focus "$dialog"
# From the first radio button: display width, display height, computation width, height.
xdotool key Tab Tab Tab ctrl+a
xdotool type 1600
xdotool key Tab ctrl+a
xdotool type 1200
xdotool key Return
wait_for 50 eval '[ "$(windows "^Quazel \(Size\)$")" -ge 2 ]' || fail "no question about the sizes"
question=$(xdotool search --onlyvisible --name '^Quazel \(Size\)$' | tail -n1)
focus "$question"
xdotool key y
wait_for 50 eval '[ "$(windows "Size")" -eq 0 ]' || fail "the Size dialog did not close"
shows_from() { # x y: the client shows the large picture from that point, below the menu bar
    geometry "$main"
    shoot
    crop "$X" $((Y + menu)) 300 200 "$work/part.png"
    convert "$work/large.bmp" -crop "300x200+$1+$2" +repage "$work/expected.png"
    [ "$(differing "$work/part.png" "$work/expected.png")" = "0" ]
}
top_left_shown() { # below a menu bar of some height, once the picture is complete
    for menu in $(seq 20 1 60); do
        if shows_from 0 0; then return 0; fi
    done
    return 1
}
wait_for 600 top_left_shown || fail "the large picture is not shown from its top left corner"
geometry "$main"
xdotool mousemove $((X + 200)) $((Y + 200))
xdotool click 5
wait_for 30 shows_from 0 3 || fail "one notch of the wheel did not scroll three lines down"
xdotool keydown shift click 5 keyup shift
wait_for 30 shows_from 3 3 || fail "Shift+wheel did not scroll three lines across"
xdotool click 4
wait_for 30 shows_from 3 0 || fail "the wheel turned back did not scroll up"
focus "$main"
xdotool key Down Right Right
wait_for 30 shows_from 5 1 || fail "the arrow keys did not scroll the picture"
echo "$tag: the wheel, Shift+wheel and the arrow keys scroll a picture larger than the window"
xdotool key F10
sleep 0.3
xdotool key Down Return
wait_for 50 eval '[ "$(windows "Load")" -ge 1 ]' || fail "F10, Down, Return did not open File > Load"
focus "$(xdotool search --onlyvisible --name 'Load' | head -n1)"
xdotool key Escape
echo "$tag: F10 opens the menu bar"
stop_app

# ---- The title box and the Size dialog in each language, kept for a look.
window_shot() { # window, file
    geometry "$1"
    shoot
    crop "$X" "$Y" "$WIDTH" "$HEIGHT" "$2"
    cp "$2" "${TMPDIR:-/tmp}/$tag-$(basename "$2")"
}
for lang in en_US ja_JP; do
    start_app LC_ALL=$lang.UTF-8 LANG=$lang.UTF-8
    sleep 0.5
    window_shot "$box" "$work/title-$lang.png"
    answer_title
    open_dialog o s Size
    sleep 0.5
    window_shot "$dialog" "$work/size-$lang.png"
    stop_app
done
for what in title size; do
    [ "$(differing "$work/$what-en_US.png" "$work/$what-ja_JP.png")" != "0" ] ||
        fail "the $what looks the same in English and in Japanese"
done
echo "$tag: the title box and the Size dialog in English and in Japanese (${TMPDIR:-/tmp}/$tag-*.png)"

kill "$wm_pid" 2>/dev/null || true
echo "$tag: passed"
