# Installs the Debian packages the build needs, where they are missing. Sourced by ./play and ./check.
# libsdl2-dev for the desktop host, libadplug-dev (the OPL emulators) and libsoxr-dev (the
# resampler) for its sound; xvfb, xdotool and imagemagick for its end-to-end test.
tarnbel_packages=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libpugixml-dev libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libadplug-dev libsoxr-dev xvfb xdotool imagemagick)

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
