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
# shellcheck source=file_menu_lib.sh
source "$(dirname "$0")/file_menu_lib.sh"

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
