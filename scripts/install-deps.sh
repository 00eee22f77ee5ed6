#!/usr/bin/env bash
# Installs the Debian packages Quazel builds, runs and tests with (`test`: also what only
# the tests need).
# Skips apt entirely when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev
  libpng-dev libmpfr-dev libgmp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-vlgothic locales
)
# Only the tests: the desktop under Xvfb, the fuzzers, the package checks and the
# toolkit-free parts on another processor under emulation.
if [ "${1:-}" = test ]; then
  packages+=(
    xvfb xauth xdotool imagemagick openbox x11-utils
    clang libclang-rt-14-dev clang-format
    desktop-file-utils appstream lintian dpkg-dev fakeroot file shared-mime-info libglib2.0-bin
    man-db
    g++-aarch64-linux-gnu qemu-user
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# For the tests, a locale with a decimal comma, so they can show numbers ignore the user's.
if [ "${1:-}" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
