#!/usr/bin/env bash
# A drawing kept and brought back, as a user does it on a real X server (Xvfb) with a window
# manager (openbox): Save As through the File menu and the Save dialog with the keyboard,
# the BMP compared byte for byte with the batch renderer's picture of the saved parameter
# file; then, in a new run, Load through the Load dialog, and the window shows the saved
# picture at once. The BMP is changed after saving, so only a loaded picture matches it.
# Usage: accept_files.sh QUAZEL QUAZEL_RENDER
set -euo pipefail
export LC_ALL=C

app=$(realpath "${1:?usage: accept_files.sh QUAZEL QUAZEL_RENDER}")
render=$(realpath "${2:?usage: accept_files.sh QUAZEL QUAZEL_RENDER}")
tag=accept_files
# shellcheck source=xvfb_lib.sh
source "$(dirname "$0")/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
source "$(dirname "$0")/desktop_lib.sh"

# Starts the program in the drawing folder and answers the title screen with Return.
start() {
    (cd "$work/drawings" && exec "$app") >>"$work/out" 2>&1 &
    app_pid=$!
    wait_for 200 eval '[ "$(windows)" -ge 2 ]' || fail "no title screen"
    window=$(main_window)
    local box
    box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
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
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key alt+f
    sleep 0.3
    xdotool key "$1"
    wait_for 50 eval '[ -n "$(xdotool search --onlyvisible --name "$2" 2>/dev/null)" ]' ||
        fail "File > $1 opened no dialog '$2'"
    local dialog
    dialog=$(xdotool search --onlyvisible --name "$2" | tail -n1)
    xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
    sleep 0.2
    xdotool key ctrl+a
    xdotool type "$3"
    xdotool key Return
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' || fail "the dialog '$2' did not close"
}

mkdir -p "$work/drawings"

# First run: the start-up drawing, saved as PIC.zq and PIC.bmp.
start
wait_for 30 find_start_picture || fail "the window does not show the start-up picture"
echo "$tag: start-up picture drawn (${WIDTH}x$((HEIGHT - menu)))"
file_dialog a 'Quazel \(Save\)' PIC.zq
wait_for 50 test -s "$work/drawings/PIC.zq" || fail "Save As wrote no parameter file"
[ -s "$work/drawings/PIC.bmp" ] || fail "Save As wrote no BMP"
"$render" --quiet "$work/drawings/PIC.zq" "$work/rendered.bmp" >/dev/null ||
    fail "quazel-render could not render the saved PIC.zq"
cmp "$work/drawings/PIC.bmp" "$work/rendered.bmp" ||
    fail "the saved BMP differs from quazel-render's picture of the saved drawing"
echo "$tag: Save As wrote the pair; the BMP is byte-identical to quazel-render's"
stop

# The picture changed after saving: a band of rows set to colour 108 (white).
offset=$(od -An -tu4 -j10 -N4 "$work/drawings/PIC.bmp" | tr -d ' ')
width=$(od -An -tu4 -j18 -N4 "$work/drawings/PIC.bmp" | tr -d ' ')
stride=$(((width + 3) / 4 * 4))
head -c $((stride * 30)) /dev/zero | tr '\0' '\154' |
    dd of="$work/drawings/PIC.bmp" bs=1 seek=$((offset + stride * 60)) conv=notrunc status=none
convert "$work/drawings/PIC.bmp" "$work/changed.png"

# Second run: Load brings the changed picture back at once.
start
wait_for 30 find_start_picture || fail "the second run does not show the start-up picture"
file_dialog l 'Quazel \(Load\)' PIC
geometry
h=$((HEIGHT - menu))
shows_changed() {
    shoot
    [ "$(differing "$X" $((Y + menu)) "$WIDTH" "$h" "$work/changed.png")" = "0" ]
}
wait_for 20 shows_changed || fail "the window does not show the loaded picture"
echo "$tag: Load shows the saved picture, as changed after saving"
stop
echo "$tag: passed"
