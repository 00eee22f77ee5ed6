#!/usr/bin/env bash
# Quazel's windowing layer on a desktop with a window manager (Xvfb + openbox), driven by
# real input: the title question answered with Y while a resize is tried under it, the
# Condition and Size dialogs holding the window still, the arrow keys from File to Help, a
# help link followed and Back (the scaled desktop is accept_desktop.sh's).
# Usage: accept_layer.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=${1:?usage: accept_layer.sh QUAZEL QUAZEL_RENDER}
render=${2:?usage: accept_layer.sh QUAZEL QUAZEL_RENDER}
tag=accept_layer
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"

# shellcheck source=openbox_lib.sh
source "$(dirname "$0")/openbox_lib.sh"

# The About dialog's text, as a picture: the system text with the question's suffix.
about_picture() { # file
    focus "$main"
    xdotool key alt+h
    sleep 0.3
    xdotool key a
    wait_for 50 eval '[ "$(windows "ABOUT")" -ge 1 ]' || fail "Help > About opened nothing"
    local about
    about=$(xdotool search --onlyvisible --name 'ABOUT' | head -n1)
    sleep 0.5
    geometry "$about"
    shoot
    crop "$X" "$Y" "$WIDTH" "$HEIGHT" "$1"
    focus "$about"
    xdotool key Return
    wait_for 50 eval '[ "$(windows "ABOUT")" -eq 0 ]' || fail "About did not close"
}

# ---- A first run without any resize: the About text as it must be.
start_app
focus "$box"
xdotool key y
wait_for 50 eval '[ "$(windows "^Quazel$")" -eq 1 ]' || fail "Y did not answer the title box"
about_picture "$work/about-plain.png"
stop_app

# ---- The title question: centred on the main window, a resize under it refused, Y answers.
start_app
geometry "$main"
mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
geometry "$box"
bx=$((X + WIDTH / 2 - mx - mw / 2)) by=$((Y + HEIGHT / 2 - my - mh / 2))
# The frame's caption moves the box's centre by a few pixels at most.
[ "${bx#-}" -le 16 ] && [ "${by#-}" -le 40 ] ||
    fail "the title box is not centred on the main window (off by $bx, $by)"
echo "$tag: the title box stands in the middle of the main window"
xdotool windowsize "$main" 560 420
sleep 1
[ "$(windows "^Quazel$")" -eq 2 ] || fail "a resize under the title box opened another box"
geometry "$main"
[ "$WIDTH" -eq "$mw" ] && [ "$HEIGHT" -eq "$mh" ] ||
    fail "the main window was resized under the title box (${WIDTH}x$HEIGHT)"
focus "$box"
xdotool key y
wait_for 50 eval '[ "$(windows "^Quazel$")" -eq 1 ]' || fail "Y did not answer the title box"
sleep 0.5
[ "$(windows "^Quazel$")" -eq 1 ] || fail "a second title box came after the first"
about_picture "$work/about-resized.png"
[ "$(differing "$work/about-plain.png" "$work/about-resized.png")" = "0" ] ||
    fail "About shows another text after a resize under the title box"
echo "$tag: one title box, About shows the question's suffix once"

# ---- The Condition and Size dialogs hold the window still: no resize, no restart.
held_under() { # menu letter of Operation's item, dialog name
    dialog_name=$2
    geometry "$main"
    local x=$X y=$Y w=$WIDTH h=$HEIGHT
    shoot
    crop "$x" "$y" "$w" "$h" "$work/before.png"
    focus "$main"
    xdotool key alt+o
    sleep 0.3
    xdotool key "$1"
    wait_for 50 eval '[ "$(windows "$dialog_name")" -ge 1 ]' || fail "Operation > $2 opened no dialog"
    local dialog
    dialog=$(xdotool search --onlyvisible --name "$2" | head -n1)
    xdotool windowsize "$main" $((w + 120)) $((h + 90))
    sleep 1
    geometry "$main"
    [ "$WIDTH" -eq "$w" ] && [ "$HEIGHT" -eq "$h" ] ||
        fail "the main window was resized under the $2 dialog (${WIDTH}x$HEIGHT)"
    focus "$dialog"
    xdotool key Escape
    wait_for 50 eval '[ "$(windows "$dialog_name")" -eq 0 ]' || fail "Escape did not close the $2 dialog"
    sleep 0.5
    # Nothing restarted beneath it: the picture is as it was.
    shoot
    crop "$x" "$y" "$w" "$h" "$work/after.png"
    [ "$(differing "$work/before.png" "$work/after.png")" = "0" ] ||
        fail "the picture changed under the $2 dialog"
    echo "$tag: the $2 dialog holds the window still"
}
# The first picture must be complete, so a restart would show.
sleep 3
held_under c Condition
held_under s Size

# ---- The arrow keys travel the one menu bar: File, Operation, then Help's Index.
focus "$main"
xdotool key alt+f
sleep 0.3
xdotool key Right Right Return
wait_for 50 eval '[ "$(windows "Quazel Help")" -ge 1 ]' || fail "File, Right, Right, Return opened no help index"
help=$(xdotool search --onlyvisible --name 'Quazel Help' | head -n1)
echo "$tag: the arrow keys lead from File to Help"

# ---- A help link is followed inside the viewer, and Back returns.
focus "$help"
sleep 0.5
geometry "$help"
hx=$X hy=$Y hw=$WIDTH hh=$HEIGHT
shoot
crop "$hx" "$hy" "$hw" "$hh" "$work/help-index.png"
# The second link of the index is "Operation — 操作": the second of the rows that hold
# many pixels of the links' pure blue (their underlines), clicked just above its left end.
read -r lx ly <<<"$(convert "$work/help-index.png" txt:- | awk -F'[,: ]+' '
    /#0000FF/ { n[$2]++; if (!($2 in left) || $1 < left[$2]) left[$2] = $1 }
    END { for (y in n) if (n[y] >= 20) print y, left[y] }' | sort -n | awk 'NR == 2 { print $2 + 12, $1 - 4 }')"
[ -n "$lx" ] && [ "$ly" -gt 0 ] || fail "no link found in the help index"
xdotool mousemove $((hx + lx)) $((hy + ly)) click 1
sleep 1
shoot
crop "$hx" "$hy" "$hw" "$hh" "$work/help-operation.png"
[ "$(differing "$work/help-index.png" "$work/help-operation.png")" -gt 5000 ] ||
    fail "following a help link did not move the viewer"
if grep -q 'web browser' "$work/out"; then fail "a help link went to the desktop"; fi
xdotool key alt+b
sleep 1
shoot
crop "$hx" "$hy" "$hw" "$hh" "$work/help-back.png"
# Back to the index, where only the followed link's focus frame is new.
moved=$(differing "$work/help-index.png" "$work/help-operation.png")
back=$(differing "$work/help-index.png" "$work/help-back.png")
[ "$moved" -gt 5000 ] && [ "$back" -lt 500 ] ||
    fail "Back did not return to the index ($moved pixels moved, $back differ after Back)"
echo "$tag: a help link followed, and Back"
stop_app

kill "$wm_pid" 2>/dev/null || true
echo "$tag: passed"
