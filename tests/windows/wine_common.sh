# What the Windows tests share, sourced once `windows` (the Windows build) and `scratch` (the
# test's own folder) are set: Wine's prefix in the build, the failures counted, Windows names
# of files here, and a Windows program run with its output and exit code kept.
export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The Windows name of a file here, as Wine's drive Z: sees the root.
win() { echo "Z:${1//\//\\}"; }
# A Windows program, its standard output kept in OUT and its exit code in STATUS.
wine_run() {
  local status=0
  OUT=$(wine "$@" 2>"$scratch/wine-stderr") || status=$?
  STATUS=$status
}
# The game's last line, as the Windows console writes it.
farewell=$'Thank you for using Tarnbel\r'
