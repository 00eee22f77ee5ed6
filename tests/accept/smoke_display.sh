#!/usr/bin/env bash
# Real-display smoke test: starts the smoke program under its own Xvfb, drags the mouse over
# its client area, chooses menu items with Alt and a letter, and checks the program's message
# log and a screenshot. Usage: smoke_display.sh SMOKE_APP
set -euo pipefail

app=${1:?usage: smoke_display.sh SMOKE_APP}
tag=smoke
show_logs() {
    echo "--- program log:"
    cat "$work/log" 2>/dev/null || true
}
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"

logged() { grep -qx "$1" "$work/log" 2>/dev/null; }

"$app" "$work/log" >"$work/out" 2>&1 &
app_pid=$!
wait_for 200 logged painted || fail "the program did not paint its window"

window=$(xdotool search --name '^Quazel smoke$' | head -n1)
[ -n "$window" ] || fail "no window named 'Quazel smoke'"
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
menu=$(sed -n 's/^client [0-9]* [0-9]* menu \([0-9]*\)$/\1/p' "$work/log")
[ -n "$menu" ] || fail "the program logged no client size"
[ "$WIDTH" -eq 400 ] && [ "$HEIGHT" -eq 300 ] || fail "window is ${WIDTH}x${HEIGHT}, not 400x300"

# A drag in client coordinates (50,40) -> (150,70): press, moves, release.
cx=$((X + 50)) cy=$((Y + menu + 40))
xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx + 50)) $((cy + 15)) \
    mousemove $((cx + 100)) $((cy + 30)) mouseup 1
wait_for 50 logged "up 150 70" || fail "no button release at client (150,70)"
logged "down 50 40" || fail "no button press at client (50,40)"

# Menus by keyboard: without a window manager the window must be given the focus.
popups() { xdotool search --onlyvisible --classname "$(basename "$app")" 2>/dev/null | wc -l; }
shown=$(popups)
popup_open() { [ "$(popups)" -gt "$shown" ]; }
menu_key() { # Alt+letter opens a popup, then the item's letter
    xdotool windowfocus --sync "$window"
    xdotool key "alt+$1"
    wait_for 50 popup_open || fail "Alt+$1 opened no popup"
    xdotool key "$2"
}
menu_key o c # Operation > Condition...
wait_for 50 logged "command 111" || fail "Alt+O, C gave no WM_COMMAND 111"
menu_key h a # Help, at the right end of the bar > About...
wait_for 50 logged "command 192" || fail "Alt+H, A gave no WM_COMMAND 192"

# What the program drew is on the screen: its band, and the class brush below it.
pixel() { convert "$work/shot.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
import -window root "$work/shot.png"
band=$(pixel $((X + 20)) $((Y + menu + 15)))
[ "$band" = "#1EA05A" ] || fail "band pixel is $band, not #1EA05A"
ground=$(pixel $((X + 20)) $((Y + menu + 200)))
[ "$ground" = "#808080" ] || fail "background pixel is $ground, not #808080"

# File > Exit closes the window and ends the program with status 0.
menu_key f x
wait_for 100 logged "quit 0" || fail "File > Exit did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program exited with $status"
logged destroy || fail "no WM_DESTROY"
echo "smoke: passed"
