#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages the build and the tests need
# and that this machine does not have yet; then the playground page's
# JavaScript packages, with npm, exactly as its lock file pins them.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make clang-format
  libgtest-dev libbenchmark-dev
  # The Windows plug-in: the i686 cross-compiler (win32 thread model, so
  # that no threading runtime comes along) and its binutils (windres,
  # objdump).
  g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686
  # The 32-bit x86 Linux build, GoogleTest's sources for it, and the
  # emulator its tests run under.
  g++-multilib googletest qemu-user
  # The fuzz targets: clang (clang++), libFuzzer and the sanitizers'
  # runtimes, and llvm-symbolizer for readable reports.
  clang libclang-rt-14-dev llvm
  # bench/cli_speed.sh: whole-process timing of the command-line tool.
  hyperfine
  # The browser playground: the translator as WebAssembly, and the page's
  # tests in Chromium, driven by Selenium through chromedriver.
  emscripten chromium chromium-driver python3-selenium
)
# npm comes with a node from elsewhere; Debian's node needs its own.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

(cd playground && npm ci --no-audit --no-fund --loglevel=error)
