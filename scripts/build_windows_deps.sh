#!/usr/bin/env bash
# Builds the libraries the Windows game links into DEPS/prefix, static, for x86_64 with
# mingw-w64: zlib, libpng, SDL2, soxr, libbinio and AdPlug, pugixml for the asset tool, and
# FFmpeg's libraries with only what the clips need. Each is compiled from Debian's source
# package of the version the Linux build uses (what dpkg-query says is installed), fetched and
# checked by fetch_source_package.sh. A library built once is kept in the prefix, its sources
# removed: its stamp in DEPS/stamps names the version, and a second build fetches and builds
# nothing.
#   build_windows_deps.sh DEPS TOOLCHAIN_FILE JOBS
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 DEPS TOOLCHAIN_FILE JOBS" >&2; exit 2; }
deps=$(mkdir -p "$1" && cd "$1" && pwd) toolchain=$(realpath "$2") jobs=$3
here=$(cd "$(dirname "$0")" && pwd)
prefix=$deps/prefix
host=x86_64-w64-mingw32
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$deps/stamps" "$deps/logs"

# The source package and version of the installed development package DEV.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }

# Fetches SOURCE VERSION into src/SOURCE unless its stamp says it is there.
fetch() {
  local source=$1 version=$2
  [ -d "$deps/src/$source" ] && [ -f "$deps/stamps/$source.fetched" ] &&
    [ "$(cat "$deps/stamps/$source.fetched")" = "$version" ] && return
  mkdir -p "$deps/src"
  "$here/fetch_source_package.sh" "$source" "$version" "$deps/src/$source" >&2
  echo "$version" >"$deps/stamps/$source.fetched"
}

cmake_build() {  # SOURCE-DIR BUILD-DIR CMAKE-ARGS...
  local src=$1 build=$2
  shift 2
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW -Wno-dev "$@"
  cmake --build "$build" -j "$jobs"
}

autotools_build() {  # SOURCE-DIR CONFIGURE-ARGS...
  local src=$1
  shift
  # The configure script is made anew, as Debian builds these packages: an unpacked source
  # package's times would have make remake it half-way with another Automake.
  (cd "$src" && autoreconf -fi &&
    ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
      CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 "$@" &&
    make -j "$jobs" && make install)
}

build_zlib() {
  local b=$deps/build/zlib
  cmake_build "$deps/src/zlib" "$b" -DCMAKE_C_FLAGS=-O2
  cmake --build "$b" --target zlibstatic
  # The static library alone, under the name the finders look for first.
  cp "$b/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$deps/src/zlib/zlib.h" "$b/zconf.h" "$prefix/include/"
}
build_libpng1.6() {
  cmake_build "$deps/src/libpng1.6" "$deps/build/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
  cmake --install "$deps/build/libpng"
}
build_libsdl2() {
  cmake_build "$deps/src/libsdl2" "$deps/build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake --install "$deps/build/sdl2"
}
build_libsoxr() {
  cmake_build "$deps/src/libsoxr" "$deps/build/soxr" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF
  cmake --install "$deps/build/soxr"
  # soxr writes its pkg-config file on Unix only.
  [ -f "$prefix/lib/pkgconfig/soxr.pc" ] || printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' \
    'includedir=${prefix}/include' '' 'Name: soxr' 'Description: High quality, one-dimensional sample-rate conversion library' \
    "Version: ${version%-*}" 'Libs: -L${libdir} -lsoxr' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/soxr.pc"
}
build_pugixml() {
  cmake_build "$deps/src/pugixml" "$deps/build/pugixml" -DPUGIXML_BUILD_TESTS=OFF
  cmake --install "$deps/build/pugixml"
}
build_libbinio() { autotools_build "$deps/src/libbinio"; }
build_adplug() { autotools_build "$deps/src/adplug"; }
# FFmpeg with the encoders, muxers and converters of the Windows clips only: ZMBV and FLAC in
# Matroska, and GIF. Nothing is detected from the system it is built on but the zlib built
# here, which ZMBV compresses with, and no assembler is needed (the lossless encoders gain
# little from it).
build_ffmpeg() {
  local b=$deps/build/ffmpeg
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$deps/src/ffmpeg/configure" --prefix="$prefix" --enable-cross-compile \
    --target-os=mingw32 --arch=x86_64 --cross-prefix=$host- --cc=$host-gcc-posix --cxx=$host-g++-posix \
    --pkg-config=pkg-config --enable-static --disable-shared --disable-autodetect --disable-everything \
    --disable-programs --disable-doc --disable-network --disable-avdevice --disable-avfilter \
    --disable-postproc --disable-debug --disable-x86asm --enable-w32threads \
    --enable-zlib --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" \
    --enable-encoder=zmbv,flac,gif --enable-muxer=matroska,gif --enable-protocol=file &&
    make -j "$jobs" && make install)
}

# DEV-PACKAGE [DEPENDS-ON-SOURCE...]: fetches and builds one library once.
library() {
  local dev=$1 source version
  read -r source version <<<"$(source_of "$dev")"
  [ -n "$version" ] || { echo "$0: $dev is not installed: its version is the one built" >&2; return 1; }
  if [ -f "$deps/stamps/$source.built" ] && [ "$(cat "$deps/stamps/$source.built")" = "$version" ]; then
    return
  fi
  echo "-- Windows libraries: building $source $version (log: $deps/logs/$source.log)"
  if ! { fetch "$source" "$version" && "build_$source"; } >"$deps/logs/$source.log" 2>&1; then
    tail -n 30 "$deps/logs/$source.log" >&2
    echo "$0: $source $version failed to build; see $deps/logs/$source.log" >&2
    return 1
  fi
  echo "$version" >"$deps/stamps/$source.built"
  # Built and installed into the prefix: the sources (with the tarballs dpkg-source leaves
  # beside them) are not needed again; FFmpeg's alone take 400 MB.
  rm -rf "$deps/src/$source" "$deps/src/$source.apt" "$deps/src/${source}_"*
}

# Chains of libraries that need one another, the chains side by side.
pids=()
# FFmpeg takes the zlib built first.
{ library zlib1g-dev && library libpng-dev && library libavcodec-dev; } & pids+=($!)
{ library libbinio-dev && library libadplug-dev; } & pids+=($!)
library libsdl2-dev & pids+=($!)
library libsoxr-dev & pids+=($!)
library libpugixml-dev & pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
