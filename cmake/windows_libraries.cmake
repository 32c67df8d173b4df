# The Windows build's libraries, built at configure time from Debian's source packages (see
# scripts/build_windows_deps.sh) into build/windows/deps/prefix, where the finders then look.
# A second configure finds them built and fetches nothing.
include(ProcessorCount)
ProcessorCount(tarnbel_cores)
if(tarnbel_cores EQUAL 0)
  set(tarnbel_cores 4)
endif()
set(TARNBEL_WINDOWS_JOBS ${tarnbel_cores} CACHE STRING "Parallel jobs of the Windows libraries' builds")
set(tarnbel_jobs ${TARNBEL_WINDOWS_JOBS})
set(TARNBEL_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "Where the Windows libraries are fetched and built")
message(STATUS "Windows libraries in ${TARNBEL_WINDOWS_DEPS}")
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/build_windows_deps.sh ${TARNBEL_WINDOWS_DEPS} ${CMAKE_TOOLCHAIN_FILE} ${tarnbel_jobs}
  RESULT_VARIABLE tarnbel_deps_result)
if(NOT tarnbel_deps_result EQUAL 0)
  message(FATAL_ERROR "The Windows libraries could not be built (see the log named above)")
endif()
set(tarnbel_windows_prefix ${TARNBEL_WINDOWS_DEPS}/prefix)
list(APPEND CMAKE_FIND_ROOT_PATH ${tarnbel_windows_prefix})
set(ENV{PKG_CONFIG_LIBDIR} ${tarnbel_windows_prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ZLIB_ROOT ${tarnbel_windows_prefix})

# The build's Wine prefix, made once here: Wine programs started side by side on a prefix
# that does not exist yet each try to make it, and all but one fail.
if(TARNBEL_WINE AND NOT EXISTS ${CMAKE_BINARY_DIR}/wine/system.reg)
  message(STATUS "Making the build's Wine prefix in ${CMAKE_BINARY_DIR}/wine")
  execute_process(COMMAND env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${TARNBEL_WINE} wineboot -i OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND env WINEPREFIX=${CMAKE_BINARY_DIR}/wine wineserver -w OUTPUT_QUIET ERROR_QUIET)
endif()
