# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers, the POSIX-threads
# variants (std::thread and std::mutex need them). Programs are linked statically, the C++
# runtime and the threads library included, so that an .exe needs no DLL beside it. The
# libraries the game links are found only in the folders of CMAKE_FIND_ROOT_PATH: the
# compiler's own and, appended by the build, the one it builds them into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNBEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNBEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNBEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNBEL_MINGW_TRIPLET}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TARNBEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# Programs built for the build's own use (the asset tool packing the demo and drawing the
# icon) run under Wine, in a prefix of the build's own.
find_program(TARNBEL_WINE wine)
if(TARNBEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${TARNBEL_WINE})
endif()
