# Shared by the scripts that drive Quazel's File menu on Xvfb with openbox. Source it after
# xvfb_lib.sh, with `app` and `render` set; it starts openbox (desktop_lib.sh) and gives the
# steps below.
# Drawings live in $work/drawings, where the program is started.
# shellcheck source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
mkdir -p "$work/drawings"

# Starts the program in the drawing folder, with the arguments given, in a fresh 400 x 300
# window, and answers the title screen with Return.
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

# Opens a File menu command by its mnemonic and waits for its dialog; types the name. The
# dialog must close and leave no message box.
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
    wait_for 50 eval '[ "$(windows)" -eq 1 ]' ||
        fail "the dialog '$2' did not close, or a message box came after it"
}
