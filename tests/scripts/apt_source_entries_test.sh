#!/usr/bin/env bash
# The source-list reader of fetch_source_package.sh on small lists: each case is a set of
# files and the deb822 entries expected from them for the suite "trixie".
set -euo pipefail
reader=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# case NAME EXPECTED FILE=CONTENT...
case_() {
  local name=$1 expected=$2
  shift 2
  rm -rf "${scratch:?}"/* && local files=()
  for spec in "$@"; do
    printf '%s' "${spec#*=}" >"$scratch/${spec%%=*}"
    files+=("$scratch/${spec%%=*}")
  done
  local got
  got=$(awk -v codename=trixie -f "$reader" "${files[@]}")
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name"
    diff <(echo "$expected") <(echo "$got") || true
    failures=$((failures + 1))
  fi
}

case_ "one-line deb, other suites and comments left out" \
'Types: deb-src
URIs: http://mirror.example/debian
Suites: trixie
Components: main contrib' \
'sources.list=# deb-src http://old.example/debian trixie main
deb http://mirror.example/debian trixie main contrib # the nearest mirror
deb http://other.example/apt trixie-extras main
deb http://cloud.example/apt cloud-sdk-trixie main
deb http://mirror.example/debian bookworm main
'

case_ "one-line options: signed-by kept, arch and blanks inside brackets" \
'Types: deb-src
URIs: http://mirror.example/debian-security
Suites: trixie-security
Components: main
Signed-By: /keys/archive.gpg' \
'a.list=deb [ arch=amd64 signed-by=/keys/archive.gpg ] http://mirror.example/debian-security trixie-security main
'

case_ "deb822: suites filtered, disabled paragraph skipped, inline key kept" \
'Types: deb-src
URIs: http://mirror.example/debian
Suites: trixie trixie-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGQ=
 -----END PGP PUBLIC KEY BLOCK-----' \
'debian.sources=# The archive.
Types: deb
URIs: http://mirror.example/debian
# a comment inside the paragraph
Suites: trixie trixie-updates sid
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGQ=
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://disabled.example/debian
Suites: trixie
Components: main
Enabled: no
'

case_ "deb-src entries are preferred to deb ones, whichever file holds them" \
'Types: deb-src
URIs: http://src.example/debian
Suites: trixie
Components: main' \
'a.sources=Types: deb
URIs: http://bin.example/debian
Suites: trixie
Components: main
' \
'b.list=deb-src http://src.example/debian trixie main
'

case_ "a paragraph of both types counts as a deb-src entry" \
'Types: deb-src
URIs: http://both.example/debian
Suites: trixie
Components: main' \
'a.list=deb http://bin.example/debian trixie main
' \
'b.sources=Types: deb deb-src
URIs: http://both.example/debian
Suites: trixie
Components: main
'

case_ "nothing of the suite: nothing printed" '' \
'a.list=deb http://mirror.example/debian bookworm main
'

[ "$failures" -eq 0 ] || exit 1
echo "all cases pass"
