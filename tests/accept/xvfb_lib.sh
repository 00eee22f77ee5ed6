# Shared by the tests that drive real programs under their own Xvfb. Source it after setting
# `tag` (the prefix of messages); it makes $work, starts Xvfb on a free display, exports
# DISPLAY and QT_QPA_PLATFORM, and cleans up on exit. Scripts set app_pid when they start
# their program and may define show_logs to print more on failure.

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "$tag: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$tag: $*"
    if [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/$tag-failure.png"; then
        echo "$tag: last screenshot kept in ${TMPDIR:-/tmp}/$tag-failure.png"
    fi
    if declare -F show_logs >/dev/null; then show_logs; fi
    echo "--- program output:"
    cat "$work/out" 2>/dev/null || true
    exit 1
}

# Polls a command until it succeeds, for at most $1 tenths of a second.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Xvfb picks a free display itself and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
