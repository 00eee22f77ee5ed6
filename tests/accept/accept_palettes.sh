#!/usr/bin/env bash
# Palettes as a new user meets them, on a real X server (Xvfb) under openbox: the palette
# editor turns entry 0 pure red with the keyboard and the scroll bars, and the finished
# picture is recoloured in place; the palette file dialog saves that palette; the editor's
# switch to 16 colours draws the picture anew; a new run loads the saved palette back.
# Every picture is checked against the batch renderer's. Usage: accept_palettes.sh QUAZEL
# QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=${1:?usage: accept_palettes.sh QUAZEL QUAZEL_RENDER}
render=${2:?usage: accept_palettes.sh QUAZEL QUAZEL_RENDER}
app=$(realpath "$app")
render=$(realpath "$render")
tag=accept_palettes
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
source "$(dirname "$0")/desktop_lib.sh"

mkdir "$work/files"
cd "$work/files"

shows() { shoot; [ "$(differing "$@")" = "0" ]; }
expect() { # file, size, then renderer options
    local file=$1 size=$2
    shift 2
    "$render" --quiet --size "$size" "$@" "$file" >/dev/null || fail "quazel-render $* failed"
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1; }

# Starts the program, answers the title screen and waits for the start-up picture, which
# also tells the menu bar's height. Sets window, X, Y, WIDTH, HEIGHT, menu, cw, ch.
start_program() {
    "$app" >>"$work/out" 2>&1 &
    app_pid=$!
    wait_for 200 eval '[ "$(windows)" -ge 2 ]' || fail "no title screen"
    window=$(xdotool search --onlyvisible --name '^Quazel$' | head -n1)
    local box
    box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
    focus "$box"
    xdotool key Return # Yes
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the title screen did not close"
    geometry "$window"
    if [ -n "${menu:-}" ]; then
        cw=$WIDTH ch=$((HEIGHT - menu))
        wait_for 100 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/start.bmp" ||
            fail "the window does not show the start-up picture"
        return
    fi
    # The menu bar's height is the offset at which the screen shows the rendered picture.
    local m
    for m in $(seq 12 48); do expect "$work/start-$m.bmp" "${WIDTH}x$((HEIGHT - m))"; done
    menu=
    for _ in $(seq 100); do
        shoot
        for m in $(seq 12 48); do
            if [ "$(differing "$X" $((Y + m)) "$WIDTH" $((HEIGHT - m)) "$work/start-$m.bmp")" = "0" ]; then
                menu=$m
                cp "$work/start-$m.bmp" "$work/start.bmp"
                break 2
            fi
        done
        sleep 0.1
    done
    [ -n "$menu" ] || fail "the window does not show the start-up picture"
    cw=$WIDTH ch=$((HEIGHT - menu))
}

# Operation > Palette > the item with the given mnemonic; waits for the dialog. Sets dialog
# and the dialog's DX, DY, DW, DH.
open_palette_dialog() { # mnemonic, caption pattern
    focus "$window"
    xdotool key alt+o
    sleep 0.3
    xdotool key p
    sleep 0.3
    xdotool key "$1"
    wait_for 50 dialog_shown "$2" || fail "Operation > Palette > $1 opened no dialog"
    dialog=$(window_named "$2")
    focus "$dialog"
    local X Y WIDTH HEIGHT
    geometry "$dialog"
    DX=$X DY=$Y DW=$WIDTH DH=$HEIGHT
}

# Clicks a point of the dialog given in dialog units (its template is W × H units).
click_du() { # x y template-width template-height
    xdotool mousemove $((DX + $1 * DW / $3)) $((DY + $2 * DH / $4)) click 1
}

dialog_shown() { [ -n "$(window_named "$1")" ]; }
dialog_gone() { ! dialog_shown "$1"; }
dialog_closed() { wait_for 50 dialog_gone "$1"; }

start_program
echo "accept_palettes: start-up picture drawn (${cw}x${ch})"

# The editor: Tab to the entry bar, Home for entry 0; then each channel bar is clicked and
# takes End (255) or Home (0) from the keyboard; Enter is OK.
open_palette_dialog e 'Edirt Color'
xdotool key Tab Home
click_du 105 28 209 138 # red
xdotool key End
click_du 105 40 209 138 # green
xdotool key Home
click_du 105 52 209 138 # blue
xdotool key Home
import -window root "$work/editor.png"
xdotool key Return
dialog_closed 'Edirt Color' || fail "OK did not close the editor"

# The saved palette is the editor's: the start-up palette with entry 0 red. The picture
# must show exactly the renderer's picture in it, at once: recoloured, not recomputed.
open_palette_dialog c 'Quazel \(Color\)'
xdotool key ctrl+a
xdotool type red.lp
xdotool key alt+s
wait_for 50 test -s red.lp || fail "SAVE wrote no red.lp"
xdotool key Escape
dialog_closed 'Quazel \(Color\)' || fail "CANCEL did not close the palette file dialog"
[ "$(stat -c %s red.lp)" -eq 1028 ] || fail "red.lp is $(stat -c %s red.lp) bytes, not 1028"
[ "$(od -An -tx1 -N8 red.lp | tr -d ' ')" = "00030001ff000004" ] ||
    fail "red.lp begins $(od -An -tx1 -N8 red.lp), not 00 03 00 01 ff 00 00 04"
expect "$work/red.bmp" "${cw}x${ch}" --palette red.lp
recoloured=$(compare -metric AE "$work/start.bmp" "$work/red.bmp" null: 2>&1 | sed 's/[^0-9].*//' || true)
entry0=$(convert "$work/start.bmp" -format %c histogram:info:- | awk '/\(39,39,39\)/ { print $1 + 0 }')
[ "$recoloured" -gt 0 ] && [ "$recoloured" = "${entry0:-0}" ] ||
    fail "the red palette changes $recoloured pixels, not the $entry0 of entry 0"
shows "$X" $((Y + menu)) "$cw" "$ch" "$work/red.bmp" ||
    fail "the picture does not show entry 0 red and the other entries unchanged"
echo "accept_palettes: entry 0 red in $recoloured pixels, the others unchanged; red.lp saved"

# 16 colours: the editor's " 16colors" and OK draw the picture anew at 16 colours.
open_palette_dialog e 'Edirt Color'
click_du 20 123 209 138
xdotool key Return
dialog_closed 'Edirt Color' || fail "OK did not close the editor"
expect "$work/sixteen.bmp" "${cw}x${ch}" --colors 16
wait_for 100 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/sixteen.bmp" ||
    fail "the picture is not drawn anew at 16 colours"
echo "accept_palettes: drawn anew at 16 colours"

# Quit, as a user does, and start again: the picture is in the default colours until the
# palette file dialog loads "red" (".lp" is added) and OK commits it.
focus "$window"
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 50 eval '[ "$(windows)" -ge 2 ]' || fail "Exit asked nothing"
focus "$(window_named '^Quazel$')"
xdotool key Return # Yes
wait_for 100 eval '! kill -0 "$app_pid" 2>/dev/null' || fail "the program did not end"
app_pid=
start_program
open_palette_dialog c 'Quazel \(Color\)'
xdotool key ctrl+a
xdotool type red
xdotool key alt+l
sleep 0.5
xdotool key Return # OK
dialog_closed 'Quazel \(Color\)' || fail "OK did not close the palette file dialog"
wait_for 50 shows "$X" $((Y + menu)) "$cw" "$ch" "$work/red.bmp" ||
    fail "the loaded palette is not the saved one"
echo "accept_palettes: red.lp loaded back in a new run"

kill "$app_pid"
app_pid=
kill "$wm_pid" 2>/dev/null || true
echo "accept_palettes: passed"
