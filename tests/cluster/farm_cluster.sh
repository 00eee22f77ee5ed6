#!/bin/bash
# quazel-farm on a real one-node Slurm cluster: a 24-frame deep movie in 6 tasks and a
# 1600x1200 poster in 8 parts, each compared byte for byte with one quazel-render run.
# Usage: farm_cluster.sh BUILD-DIR. Exits 77 (skipped) without Slurm's packages.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/slurm_lib.sh"

missing=$(slurm_missing)
if [ -n "$missing" ]; then
  echo "skipped: Slurm's packages are not installed ($missing missing;" \
    "bash scripts/install-deps.sh test installs them)"
  exit 77
fi

work=$(mktemp -d)
cleanup() {
  slurm_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tail -n 20 "$work"/out/slurm-*.out >&2 2>/dev/null || true
  exit 1
}

slurm_start "$work/cluster" || fail "the cluster did not start"
mkdir "$work/out" "$work/one"
render=$build/quazel-render farm=$build/quazel-farm

# A deep zoom near c = i from 1e-30 down by 0.6 a frame, and the start-up view as a poster.
# The names have blanks and a shell's special characters in them, which must reach
# quazel-render as they are.
movie=(--deep --size 120x90 --limit 3000 --width 1e-30
  --center 1.3e-31,1.00000000000000000000000000000027 --frames 24 --zoom 0.6)
poster=(--size 1600x1200 --limit 400 --colors 16)
poster_name='the $(poster) `x`; *.png'

cd "$work/out"
"$farm" --tasks 6 --cpus 2 --wait -- "${movie[@]}" "deep movie.bmp" >"$work/movie.log" 2>&1 ||
  fail "the movie's job: $(cat "$work/movie.log")"
grep -q "^parts: job [0-9]" "$work/movie.log" || fail "no job id printed: $(cat "$work/movie.log")"
if grep -q "^join:" "$work/movie.log"; then fail "a movie has no join"; fi
"$farm" --tasks 8 --cpus 2 --wait -- "${poster[@]}" "$poster_name" >"$work/poster.log" 2>&1 ||
  fail "the poster's job: $(cat "$work/poster.log")"
grep -q "^join: job [0-9]" "$work/poster.log" || fail "no join job printed"
grep -q "8 of 8 parts written" "$work/poster.log" || fail "no progress shown: $(cat "$work/poster.log")"

cd "$work/one"
"$render" --quiet "${movie[@]}" "deep movie.bmp" || fail "the movie in one run"
"$render" --quiet "${poster[@]}" "$poster_name" || fail "the poster in one run"

for k in $(seq -f %04g 1 24); do
  cmp "$work/one/deep movie-$k.bmp" "$work/out/deep movie-$k.bmp" || fail "frame $k differs"
done
cmp "$work/one/$poster_name" "$work/out/$poster_name" || fail "the joined poster differs"
parts=$(find "$work/out" -name '*.part-*')
[ -z "$parts" ] || fail "parts left after the join: $parts"
[ -s "$work/out/deep movie.bmp.ref" ] || fail "the movie's reference orbit was not kept"

# A job whose parts fail: the join never runs and --wait says so.
cd "$work/out"
if "$farm" --tasks 2 --cpus 1 --wait -- --size 40x30 "no such folder/x.bmp" \
  >"$work/failed.log" 2>&1; then
  fail "a failed job was reported as done"
fi
grep -q "did not complete" "$work/failed.log" || fail "no failure said: $(cat "$work/failed.log")"
echo "movie (24 frames, 6 tasks) and poster (8 parts) through Slurm: same bytes as one run"
