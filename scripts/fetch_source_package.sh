#!/usr/bin/env bash
# Fetches and unpacks one Debian source package into DEST, with an apt configuration of its
# own (sources list, state and cache in a scratch directory beside DEST), so that nothing of
# the system's apt setup changes. apt checks the index against the archive's signature and the
# files against the index; this script checks the .dsc against the index and every file
# against the .dsc again before unpacking.
#   fetch_source_package.sh PACKAGE VERSION DEST
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PACKAGE VERSION DEST" >&2; exit 2; }
package=$1 version=$2 dest=$3
mirror=${TARNBEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

work=$dest.apt
rm -rf "$work" "$dest"
mkdir -p "$work/etc" "$work/state/lists/partial" "$work/cache/archives/partial" "$work/download"
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$work/etc/sources.list"
: >"$work/status"
opts=(-o "Dir::Etc::sourcelist=$work/etc/sources.list" -o "Dir::Etc::sourceparts=$work/etc/none"
  -o "Dir::State=$work/state" -o "Dir::State::status=$work/status" -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Languages=none")

apt-get "${opts[@]}" -qq update
(cd "$work/download" && apt-get "${opts[@]}" -qq --download-only source "$package=$version")

upstream=${version#*:}
dsc="$work/download/${package}_${upstream}.dsc"
[ -f "$dsc" ] || { echo "$0: $dsc was not fetched" >&2; exit 1; }

# The .dsc as the signed index lists it.
index=$(find "$work/state/lists" -maxdepth 1 -name '*_source_Sources*' | head -n 1)
[ -n "$index" ] || { echo "$0: no Sources index in $work/state/lists" >&2; exit 1; }
expected=$(/usr/lib/apt/apt-helper cat-file "$index" | awk -v p="$package" -v v="$version" -v f="$(basename "$dsc")" '
  /^Package: / { inp = ($2 == p) } /^Version: / { inv = ($2 == v) }
  /^Checksums-Sha256:/ { sums = 1; next } /^[^ ]/ { sums = 0 }
  sums && inp && inv && $3 == f { print $1 }')
actual=$(sha256sum "$dsc" | cut -d' ' -f1)
if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
  echo "$0: $(basename "$dsc"): SHA-256 $actual, the index says '${expected}'" >&2
  exit 1
fi
# Every file against the .dsc.
awk '/^Checksums-Sha256:/ { sums = 1; next } /^[^ ]/ { sums = 0 } sums && NF == 3 { print $1 "  " $3 }' \
  "$dsc" >"$work/sha256sums"
[ -s "$work/sha256sums" ] || { echo "$0: no checksums in $dsc" >&2; exit 1; }
(cd "$work/download" && sha256sum --quiet --strict -c "$work/sha256sums")

# dpkg-source checks the files against the .dsc once more; it warns that it cannot check the
# .dsc's own signature where no Debian keyring for developers is installed.
dpkg-source -x "$dsc" "$dest" >/dev/null 2>"$work/dpkg-source.log" ||
  { cat "$work/dpkg-source.log" >&2; exit 1; }
echo "Unpacked $package $version into $dest (checksums verified)"
