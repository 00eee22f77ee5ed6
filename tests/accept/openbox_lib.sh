# Shared by the tests that drive Quazel under Xvfb with a window manager. Source it after
# xvfb_lib.sh with $app set to the program: it starts openbox (desktop_lib.sh) and gives the
# steps these tests share (the program started on its title screen and stopped).

# shellcheck source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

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
