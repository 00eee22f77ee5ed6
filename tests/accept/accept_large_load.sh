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
# X Y WIDTH HEIGHT of the window's inside (the window manager's frame left out).
geometry() {
    local info
    info=$(xwininfo -id "$window")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Starts the program in the drawing folder (with its arguments) and answers the title
# screen with Return.
start() {
    (cd "$work/drawings" && exec "$app" "$@") >>"$work/out" 2>&1 &
    app_pid=$!
    wait_for 200 eval '[ "$(windows)" -ge 2 ]' || fail "no title screen"
    window=$(main_window)
    geometry
    [ "$WIDTH" -eq 400 ] && [ "$HEIGHT" -eq 300 ] || fail "a fresh window is ${WIDTH}x$HEIGHT"
    local box
    box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
    focus "$box"
    xdotool key Return
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the title screen did not close"
}

stop() {
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# The start-up picture, found on screen below the menu bar: sets menu to its height.
menu=
find_start_picture() {
    geometry
    shoot
    for m in $(seq 12 48); do
        local picture="$work/start-${WIDTH}x$((HEIGHT - m)).bmp"
        [ -f "$picture" ] || "$render" --quiet --size "${WIDTH}x$((HEIGHT - m))" "$picture" \
            >/dev/null || fail "quazel-render failed"
        if [ "$(differing "$X" $((Y + m)) "$WIDTH" $((HEIGHT - m)) "$picture")" = "0" ]; then
            menu=$m
            return 0
        fi
    done
    return 1
}

# Opens a File menu command by its mnemonic and waits for its dialog; types the name.
file_dialog() { # mnemonic, dialog caption, name
    focus "$window"
    xdotool key alt+f
    sleep 0.3
    xdotool key "$1"
    wait_for 50 eval '[ -n "$(xdotool search --onlyvisible --name "$2" 2>/dev/null)" ]' ||
        fail "File > $1 opened no dialog '$2'"
    local dialog
    dialog=$(xdotool search --onlyvisible --name "$2" | tail -n1)
    focus "$dialog"
    sleep 0.2
    xdotool key ctrl+a
    xdotool type "$3"
    xdotool key Return
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the dialog '$2' did not close, or a message box came after it"
}

# NAME.bmp's corner of W x H pixels, as a picture: tl (top left) or br (bottom right).
corner() { # name corner w h
    local size gravity
    size=$(identify -format '%wx%h' "$work/drawings/$1.bmp")
    gravity=$([ "$2" = tl ] && echo NorthWest || echo SouthEast)
    convert "$work/drawings/$1.bmp" -gravity "$gravity" -crop "${3}x${4}+0+0" +repage \
        "$work/$1-$2.png"
    echo "$size"
}

# The loaded NAME is shown: its top left at once, with no message box; after page clicks
# at the far ends of both scroll bars, its bottom right. Sets the region's size.
shows_loaded() { # name
    local name=$1 rw rh
    wait_for 20 eval 'geometry; [ "$WIDTH" -gt 400 ]' || fail "the window did not grow for $name"
    sleep 0.5
    [ "$(windows)" -eq 1 ] || fail "a message came with loading $name"
    geometry
    # Clear of the scroll bars, whatever their thickness.
    rw=$((WIDTH - 40))
    rh=$((HEIGHT - menu - 40))
    corner "$name" tl "$rw" "$rh" >/dev/null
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
    corner "$name" br "$rw" "$rh" >/dev/null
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

mkdir -p "$work/drawings"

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
