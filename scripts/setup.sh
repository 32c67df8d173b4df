# Installs the Debian packages the build needs, where they are missing. Sourced by ./play and ./check.
# libsdl2-dev for the desktop host, libadplug-dev (the OPL emulators) and libsoxr-dev (the
# resampler) for its sound, FFmpeg's libraries for video clips; xvfb, xdotool, imagemagick and
# ffmpeg for the end-to-end tests, lintian for the package's; clang and its runtimes for the fuzz
# targets.
tarnbel_packages=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libadplug-dev libsoxr-dev libavformat-dev libavcodec-dev libavutil-dev
  libswscale-dev libswresample-dev xvfb xdotool imagemagick ffmpeg lintian clang libclang-rt-14-dev)

# The web page's build and its browser test, which ./check skips where these cannot be had:
# emscripten for the page, chromium for the test (Playwright drives it), npm for Playwright.
tarnbel_web_packages=(emscripten chromium)

# The Windows build and its tests under Wine, which ./check skips where these cannot be had:
# the mingw-w64 compilers, Autoconf, Automake and Libtool for two of the libraries' own
# builds, Wine to run the result, NSIS for the installer (CPack makes the zip itself).
tarnbel_windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix autoconf automake libtool
  wine wine64 nsis)

tarnbel_install_packages() {
  tarnbel_install "${tarnbel_packages[@]}"
}

# Best effort: false, with the reason printed, when the web's packages are not there after it.
tarnbel_install_web_packages() {
  local want=("${tarnbel_web_packages[@]}")
  command -v npm >/dev/null || want+=(npm)
  tarnbel_install "${want[@]}" || true
  local p
  for p in emcc chromium npm; do
    command -v "$p" >/dev/null || { echo "web: $p is missing"; return 1; }
  done
}

# Best effort: false, with the reason printed, when the Windows build's tools are missing.
tarnbel_install_windows_packages() {
  tarnbel_install "${tarnbel_windows_packages[@]}" || true
  local p
  for p in x86_64-w64-mingw32-g++-posix wine makensis autoreconf; do
    command -v "$p" >/dev/null || { echo "windows: $p is missing"; return 1; }
  done
}

tarnbel_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
