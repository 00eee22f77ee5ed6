#!/usr/bin/env bash
# Installs the Debian packages Quazel builds, runs and tests with (`test`: also what only
# the tests need).
# Skips apt entirely when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n qt6-l10n-tools libgl-dev
  libpng-dev libmpfr-dev libgmp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-vlgothic locales
)
# Only the tests: the desktop under Xvfb, the fuzzers, the package checks, the architecture
# diagram's check, the toolkit-free parts on another processor under emulation, and a
# one-node Slurm cluster.
if [ "${1:-}" = test ]; then
  packages+=(
    xvfb xauth xdotool imagemagick openbox x11-utils x11-xserver-utils wmctrl
    clang libclang-rt-14-dev clang-format graphviz
    desktop-file-utils appstream lintian librsvg2-bin dpkg-dev fakeroot file shared-mime-info
    libglib2.0-bin man-db time
    g++-aarch64-linux-gnu qemu-user
    munge slurmctld slurmd slurm-client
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

# The cross build's own libraries for aarch64 (MPFR, GMP, libpng, zlib), unpacked from
# Debian's arm64 packages into a directory of their own. Installed through multiarch they
# would have to match the machine's amd64 versions exactly, which pulls an upgrade of libc
# and more; the cross compiler brings its own libc and libstdc++, so these are all it needs.
aarch64_root=/opt/quazel/aarch64-root
aarch64_packages=(libmpfr6 libmpfr-dev libgmp10 libgmp-dev libpng16-16 libpng-dev zlib1g zlib1g-dev)
if [ "${1:-}" = test ] && [ ! -f "$aarch64_root/.complete" ]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo_cmd[@]}" dpkg --add-architecture arm64
  apt-cache show libmpfr-dev:arm64 >/dev/null 2>&1 || "${sudo_cmd[@]}" apt-get update
  debs=$(mktemp -d)
  chmod 755 "$debs" # apt fetches as its own user
  (cd "$debs" && apt-get download "${aarch64_packages[@]/%/:arm64}")
  "${sudo_cmd[@]}" rm -rf "$aarch64_root"
  "${sudo_cmd[@]}" mkdir -p "$aarch64_root"
  for deb in "$debs"/*.deb; do
    "${sudo_cmd[@]}" dpkg-deb -x "$deb" "$aarch64_root"
  done
  # A link to an absolute path points into the unpacked tree, not to the machine's own.
  find "$aarch64_root" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
    "${sudo_cmd[@]}" ln -sfn "$aarch64_root$(readlink "$link")" "$link"
  done
  "${sudo_cmd[@]}" touch "$aarch64_root/.complete"
  rm -rf "$debs"
fi

# For the tests, a locale with a decimal comma, so they can show numbers ignore the user's.
if [ "${1:-}" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
