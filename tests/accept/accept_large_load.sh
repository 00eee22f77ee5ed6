#!/usr/bin/env bash
# Drawings larger than the window, loaded back as a user does it on a real X server (Xvfb)
# with a window manager (openbox): a drawing saved from a maximised window and a
# 1600 x 1200 one, each loaded into a fresh 400 x 300 window through the Load dialog (and
# the large one from the command line too). The window shows the picture's top left at
# once and its bottom right after scrolling with the mouse, without a message, and Save As
# then writes the pair again byte for byte.
# Usage: accept_large_load.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=$(realpath "${1:?usage: accept_large_load.sh QUAZEL QUAZEL_RENDER}")
render=$(realpath "${2:?usage: accept_large_load.sh QUAZEL QUAZEL_RENDER}")
tag=accept_large_load
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
# shellcheck source=file_menu_lib.sh
source "$(dirname "$0")/file_menu_lib.sh"

# NAME.bmp's corner of W x H pixels, as a picture: tl (top left) or br (bottom right).
corner() { # name corner w h
    local gravity
    gravity=$([ "$2" = tl ] && echo NorthWest || echo SouthEast)
    convert "$work/drawings/$1.bmp" -gravity "$gravity" -crop "${3}x${4}+0+0" +repage \
        "$work/$1-$2.png"
}

# The loaded NAME is shown: its top left at once, with no message box; after page clicks
# at the far ends of both scroll bars, its bottom right.
shows_loaded() { # name
    local name=$1 rw rh
    wait_for 20 eval 'geometry; [ "$WIDTH" -gt 400 ]' || fail "the window did not grow for $name"
    sleep 0.5
    [ "$(windows)" -eq 1 ] || fail "a message came with loading $name"
    geometry
    # Clear of the scroll bars, whatever their thickness.
    rw=$((WIDTH - 40))
    rh=$((HEIGHT - menu - 40))
    corner "$name" tl "$rw" "$rh"
    top_left() {
        shoot
        [ "$(differing "$X" $((Y + menu)) "$rw" "$rh" "$work/$name-tl.png")" = "0" ]
    }
    wait_for 30 top_left || fail "the window does not show the top left of $name"
    # Page clicks near the end of each bar until the picture's end is reached.
    for _ in 1 2 3 4; do
        xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 6)) click 1
        sleep 0.2
        xdotool mousemove $((X + WIDTH - 6)) $((Y + HEIGHT - 50)) click 1
        sleep 0.2
    done
    corner "$name" br "$rw" "$rh"
    bottom_right() { # the client's bottom right, beside bars of some thickness
        shoot
        local bar
        for bar in $(seq 8 30); do
            if [ "$(differing $((X + WIDTH - bar - rw)) $((Y + HEIGHT - bar - rh)) "$rw" "$rh" \
                "$work/$name-br.png")" = "0" ]; then
                return 0
            fi
        done
        return 1
    }
    wait_for 30 bottom_right || fail "scrolled to the end, the window does not show the bottom right of $name"
}

# A maximised window's drawing, saved as MAX.zq and MAX.bmp.
start
wait_for 30 find_start_picture || fail "the window does not show the start-up picture"
xdotool mousemove $((X + 100)) $((Y - 8)) click --repeat 2 --delay 80 1 # the title bar
wait_for 50 eval 'geometry; [ "$WIDTH" -gt 800 ]' || fail "the window was not maximised"
sleep 0.5
wait_for 100 find_start_picture || fail "the maximised window does not show the start-up picture"
file_dialog a 'Quazel \(Save\)' MAX.zq
wait_for 50 test -s "$work/drawings/MAX.zq" || fail "Save As wrote no parameter file"
"$render" --quiet "$work/drawings/MAX.zq" "$work/max-rendered.bmp" >/dev/null ||
    fail "quazel-render could not render MAX.zq"
cmp "$work/drawings/MAX.bmp" "$work/max-rendered.bmp" ||
    fail "the maximised window's BMP is not the renderer's picture of MAX.zq"
echo "$tag: saved a maximised window's drawing, $(identify -format '%wx%h' "$work/drawings/MAX.bmp")"
stop

"$render" --quiet --size 1600x1200 --write-zq "$work/drawings/BIG.zq" "$work/drawings/BIG.bmp" \
    >/dev/null || fail "quazel-render could not write the 1600x1200 pair"

for name in MAX BIG; do
    start
    wait_for 30 find_start_picture || fail "a fresh window does not show the start-up picture"
    file_dialog l 'Quazel \(Load\)' "$name"
    shows_loaded "$name"
    echo "$tag: $name loaded into a fresh 400x300 window, shown and scrolled to its end"
    file_dialog a 'Quazel \(Save\)' "$name-AGAIN.zq"
    wait_for 50 test -s "$work/drawings/$name-AGAIN.zq" || fail "Save As after loading $name wrote nothing"
    cmp "$work/drawings/$name.bmp" "$work/drawings/$name-AGAIN.bmp" ||
        fail "$name.bmp saved again differs from the loaded file"
    cmp "$work/drawings/$name.zq" "$work/drawings/$name-AGAIN.zq" ||
        fail "$name.zq saved again differs from the loaded file"
    echo "$tag: $name saved again, byte for byte"
    stop
done

# From the command line, as a file manager opens it.
start BIG.zq
wait_for 50 eval 'geometry; [ "$WIDTH" -gt 400 ]' || fail "quazel BIG.zq did not grow the window"
shows_loaded BIG
echo "$tag: quazel BIG.zq shows the 1600x1200 picture"
stop
echo "$tag: passed"
