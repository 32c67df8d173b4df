# The web build's outputs, all in build/web/: the page, the synthesiser's worklet
# (opl_worklet.js and opl.wasm) and the demo data; the game's module (tarnbel.js and
# tarnbel.wasm) is the page's entry, built in app/.
enable_language(C)

tarnbel_library(hosts_web SOURCES web_host.cpp DEPS hosts_web_core hosts_common platform)

# The synthesiser: the hosts' OPL renderer (hosts/common) on AdPlug's emulators, Nuked OPL3 by
# default as on the desktop, compiled from Debian's source package of the AdPlug the desktop
# links. The package is fetched and checked at build time by scripts/fetch_source_package.sh;
# only the emulators' own files are compiled, and they stay in the build tree.
execute_process(COMMAND dpkg-query -W -f=${Version} libadplug-dev
  OUTPUT_VARIABLE tarnbel_adplug_installed ERROR_QUIET RESULT_VARIABLE tarnbel_adplug_query)
if(tarnbel_adplug_query EQUAL 0 AND tarnbel_adplug_installed)
  set(tarnbel_adplug_default ${tarnbel_adplug_installed})
else()
  set(tarnbel_adplug_default "2.3.3+dfsg-2")
endif()
set(TARNBEL_ADPLUG_VERSION ${tarnbel_adplug_default} CACHE STRING "Debian version of the AdPlug source package")
set(adplug_dir ${CMAKE_BINARY_DIR}/adplug/source)
# Where the renderer finds <adplug/...>, as it does in the system's include directory.
set(adplug_include ${CMAKE_BINARY_DIR}/adplug/include)
set(adplug_sources)
foreach(f nukedopl.c nemuopl.cpp fmopl.c emuopl.cpp temuopl.cpp woodyopl.cpp adlibemu.c)
  list(APPEND adplug_sources ${adplug_dir}/src/${f})
endforeach()
add_custom_command(OUTPUT ${adplug_sources}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch_source_package.sh adplug ${TARNBEL_ADPLUG_VERSION} ${adplug_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${adplug_include}
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${adplug_dir}/src ${adplug_include}/adplug
  COMMENT "Fetching Debian's AdPlug ${TARNBEL_ADPLUG_VERSION} source package"
  VERBATIM)
set_source_files_properties(${adplug_sources} PROPERTIES COMPILE_OPTIONS "-w")
add_executable(opl_worklet opl_worklet_core.cpp ${PROJECT_SOURCE_DIR}/src/hosts/common/sound/opl_renderer.cpp
  ${adplug_sources})
target_include_directories(opl_worklet PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_include_directories(opl_worklet SYSTEM PRIVATE ${adplug_include} ${adplug_dir}/src)
set_target_properties(opl_worklet PROPERTIES OUTPUT_NAME opl SUFFIX ".wasm" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# An unknown emulator's name is a thrown error in the renderer; the page only asks for names
# from the list, so nothing is caught here: a throw aborts, and the module imports nothing but
# the exit of abort().
target_compile_options(opl_worklet PRIVATE -sDISABLE_EXCEPTION_CATCHING=1)
target_link_options(opl_worklet PRIVATE -sDISABLE_EXCEPTION_CATCHING=1 --no-entry -sSTANDALONE_WASM=1
  -sINITIAL_MEMORY=2MB -sTOTAL_STACK=64KB -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_FUNCTIONS=['_opl_emulator_count','_opl_emulator_name','_opl_reset','_opl_write','_opl_render','_opl_samples','_opl_pit_clock_hz']")

# The page and the demo's data, which the native build packs (build/release/data).
set(TARNBEL_DEMO_DATA_DIR ${PROJECT_SOURCE_DIR}/build/release/data CACHE PATH
  "EDITOR.DAT and SPRITELIB.DAT for the page; the default preset's build packs them")
set(page_files index.html page.js page.css opl_worklet.js)
set(page_outputs)
foreach(f ${page_files})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/page/${f} ${CMAKE_BINARY_DIR}/${f}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/${f} VERBATIM)
  list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${f})
endforeach()
add_custom_target(web_page ALL DEPENDS ${page_outputs})
# Copied on every build (when they differ), so that a newly packed world reaches the page.
add_custom_target(web_data ALL
  COMMAND ${CMAKE_COMMAND} -DDIR=${TARNBEL_DEMO_DATA_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/require_data.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARNBEL_DEMO_DATA_DIR}/EDITOR.DAT
          ${TARNBEL_DEMO_DATA_DIR}/SPRITELIB.DAT ${CMAKE_BINARY_DIR}/data/
  VERBATIM)
