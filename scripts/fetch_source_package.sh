#!/usr/bin/env bash
# Fetches and unpacks one Debian source package into DEST, with an apt configuration of its
# own (sources list, state and cache in a scratch directory beside DEST), so that nothing of
# the system's apt setup changes. The archive's addresses are the system's own: the deb-src
# entries of the running suite in apt's source lists, or its deb entries where there is no
# deb-src one (see apt_source_entries.awk), so a mirror or proxy set up for apt serves this
# too. apt checks the index against the archive's signature and the files against the index;
# this script checks the .dsc against the index and every file against the .dsc again before
# unpacking.
#   fetch_source_package.sh PACKAGE VERSION DEST
# TARNBEL_APT_SOURCES names other source lists to read (files, separated by blanks), for a
# test or a machine whose lists lie elsewhere.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PACKAGE VERSION DEST" >&2; exit 2; }
package=$1 version=$2 dest=$3
here=$(cd "$(dirname "$0")" && pwd)
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || { echo "$0: /etc/os-release names no VERSION_CODENAME" >&2; exit 1; }

work=$dest.apt
rm -rf "$work" "$dest"
mkdir -p "$work/etc/parts" "$work/state/lists/partial" "$work/cache/archives/partial" "$work/download"
if [ -n "${TARNBEL_APT_SOURCES:-}" ]; then
  read -r -a lists <<<"$TARNBEL_APT_SOURCES"
else
  # Where apt itself reads them: the main list, then the parts folder's .list and .sources.
  eval "$(apt-config shell main Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  lists=()
  [ -f "${main:-}" ] && lists+=("$main")
  for f in "${parts:-/nonexistent}"*.list "${parts:-/nonexistent}"*.sources; do
    [ -f "$f" ] && lists+=("$f")
  done
fi
[ ${#lists[@]} -gt 0 ] || { echo "$0: apt has no source lists" >&2; exit 1; }
awk -v codename="$suite" -f "$here/apt_source_entries.awk" "${lists[@]}" >"$work/etc/parts/tarnbel.sources"
[ -s "$work/etc/parts/tarnbel.sources" ] ||
  { echo "$0: no entry for $suite in ${lists[*]}" >&2; exit 1; }
: >"$work/status"
opts=(-o "Dir::Etc::sourcelist=$work/etc/none" -o "Dir::Etc::sourceparts=$work/etc/parts"
  -o "Dir::State=$work/state" -o "Dir::State::status=$work/status" -o "Dir::Cache=$work/cache"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Languages=none")

apt-get "${opts[@]}" -qq update
mapfile -t indexes < <(find "$work/state/lists" -maxdepth 1 -name '*_source_Sources*')
[ ${#indexes[@]} -gt 0 ] || { echo "$0: no Sources index in $work/state/lists" >&2; exit 1; }
sources() { /usr/lib/apt/apt-helper cat-file "${indexes[@]}"; }

# An archive keeps the last revision of a release only: a system that has not upgraded yet may
# have installed one the archive has replaced since (a security fix). Then the revisions of the
# same upstream release the archive holds are tried, newest first, and the one fetched is named.
mapfile -t held < <(sources | awk -v p="$package" '/^Package: / { inp = ($2 == p) } inp && /^Version: / { print $2 }' | sort -u)
release() { local v=${1#*:}; echo "${v%-*}"; }
candidates=()
if printf '%s\n' "${held[@]}" | grep -qxF -- "$version"; then
  candidates=("$version")
else
  for v in "${held[@]}"; do
    [ "$(release "$v")" = "$(release "$version")" ] && candidates+=("$v")
  done
  mapfile -t candidates < <(printf '%s\n' "${candidates[@]}" | sort -r -V)
fi
[ ${#candidates[@]} -gt 0 ] && [ -n "${candidates[0]}" ] ||
  { echo "$0: the archive holds no $package $version, nor another revision of it (it holds: ${held[*]:-none})" >&2; exit 1; }
fetched=
for v in "${candidates[@]}"; do
  rm -rf "$work/download" && mkdir -p "$work/download"
  if (cd "$work/download" && apt-get "${opts[@]}" -qq --download-only source "$package=$v") 2>>"$work/fetch.log"; then
    fetched=$v
    break
  fi
done
[ -n "$fetched" ] ||
  { cat "$work/fetch.log" >&2; echo "$0: $package: none of ${candidates[*]} could be fetched" >&2; exit 1; }
[ "$fetched" = "$version" ] ||
  echo "$0: the archive no longer holds $package $version; fetched $fetched, the same upstream release" >&2
version=$fetched

upstream=${version#*:}
dsc="$work/download/${package}_${upstream}.dsc"
[ -f "$dsc" ] || { echo "$0: $dsc was not fetched" >&2; exit 1; }

# The .dsc as the signed index lists it.
expected=$(sources | awk -v p="$package" -v v="$version" -v f="$(basename "$dsc")" '
  /^Package: / { inp = ($2 == p) } /^Version: / { inv = ($2 == v) }
  /^Checksums-Sha256:/ { sums = 1; next } /^[^ ]/ { sums = 0 }
  sums && inp && inv && $3 == f { print $1 }' | sort -u)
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
