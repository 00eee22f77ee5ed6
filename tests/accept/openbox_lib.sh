# Shared by the tests that drive Quazel under Xvfb with a window manager. Source it after
# xvfb_lib.sh with $app set to the program: it starts openbox before any window is mapped
# and gives the steps these tests share (screenshots, windows by name, their geometry, the
# program started on its title screen and stopped).

# The window manager, started before any window is mapped.
openbox >"$work/openbox.out" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_running || fail "openbox did not start: $(cat "$work/openbox.out")"
show_logs() { echo "--- openbox:"; cat "$work/openbox.out"; }

shoot() { import -window root "$work/shot.png"; }
crop() { convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage "$5"; }
differing() { # pixels that differ between two pictures (compare fails when any do)
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    echo "${n%%[^0-9]*}"
}

windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
# X Y WIDTH HEIGHT of a window's inside on the screen (xdotool's position counts the frame
# of a reparenting window manager twice).
geometry() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $NF }
        /Absolute upper-left Y/ { print "Y=" $NF } /Width:/ { print "WIDTH=" $NF }
        /Height:/ { print "HEIGHT=" $NF }')"
}
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

start_app() { # environment assignments for the program, if any
    env "$@" "$app" >"$work/out" 2>&1 &
    app_pid=$!
    wait_for 200 eval '[ "$(windows "^Quazel$")" -ge 2 ]' || fail "no title screen"
    main=$(xdotool search --onlyvisible --name '^Quazel$' | head -n1)
    box=$(xdotool search --onlyvisible --name '^Quazel$' | tail -n1)
    [ "$main" != "$box" ] || fail "the title box and the main window are one window"
}

stop_app() {
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

answer_title() { # Yes to the title question
    focus "$box"
    xdotool key y
    wait_for 50 eval '[ "$(windows "^Quazel$")" -eq 1 ]' || fail "Y did not answer the title box"
}
