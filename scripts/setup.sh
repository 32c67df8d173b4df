# Installs the Debian packages the build needs, where they are missing. Sourced by ./play and ./check.
# libsdl2-dev for the desktop host, libadplug-dev (the OPL emulators) and libsoxr-dev (the
# resampler) for its sound, FFmpeg's libraries for video clips; xvfb, xdotool, imagemagick and
# ffmpeg for the end-to-end tests; clang and its runtimes for the fuzz targets.
tarnbel_packages=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libadplug-dev libsoxr-dev libavformat-dev libavcodec-dev libavutil-dev
  libswscale-dev libswresample-dev xvfb xdotool imagemagick ffmpeg clang libclang-rt-14-dev)

tarnbel_install_packages() {
  local missing=()
  for p in "${tarnbel_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
