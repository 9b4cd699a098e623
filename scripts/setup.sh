#!/bin/sh
# Installs the Debian packages talvero needs, configures and builds it into ./build.
# TALVERO_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer.
# Also makes a locale with a decimal comma (de_DE.UTF-8), for the test that numbers are read
# and written alike in any locale.
set -eu
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
PACKAGES="build-essential cmake ninja-build pkg-config libopenblas-serial-dev liblapacke-dev libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev libmrpt-expr-dev libsuitesparse-dev libtbb-dev python3 clang libclang-rt-14-dev libwxgtk3.2-dev libvtk9-dev xvfb xauth xdotool imagemagick x11-apps tesseract-ocr tesseract-ocr-eng locales valgrind"
if ! dpkg -s $PACKAGES >/dev/null 2>&1; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $PACKAGES
fi
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
cmake -S . -B build -G Ninja -DTALVERO_SANITIZE="${TALVERO_SANITIZE:-OFF}"
cmake --build build -j"$(nproc)"

# Runs the shipped example in build/examples, where its result and status files land.
mkdir -p build/examples
cp examples/free_spin.tvs build/examples/
rc=0
build/bin/talvero build/examples/free_spin.tvs SCREENANDFILE || rc=$?
if [ "$rc" -ne 2 ]; then
  echo "The example run failed with exit code $rc; see build/examples/free_spin.status" >&2
  exit 1
fi
echo "Example results: build/examples/free_spin.srf, .vrf and .arf; status: build/examples/free_spin.status"
