#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when
# any is missing. Run by ./play and ./check; safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev libglm-dev libmeshoptimizer-dev brotli
  libglfw3-dev libgl1-mesa-dev libgl1-mesa-dri libegl-dev libgles-dev
  libopenal-dev libvorbis-dev
  xvfb xauth clang-format
  clang libclang-rt-14-dev lld
  python3-numpy librsvg2-bin sox libsox-fmt-base optipng
  libcpp-httplib-dev libsqlite3-dev sqlite3 libpq-dev postgresql
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
