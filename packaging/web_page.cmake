# Run at installation time (cmake --install, cpack): the web page's built files, which
# tarnbel-assets export-html puts into every page it writes, copied from the web build into
# the installation when that build is there. The default and release builds cannot make the
# page themselves (it needs Emscripten and the web preset), so an installation made without
# it carries none, and the installed tool says so when asked to export without --page.
# TARNBEL_WEB_PAGE_DIR and TARNBEL_WEB_DESTINATION are set by the install step before this.
set(page_files index.html page.css page.js tarnbel.js tarnbel.wasm opl_worklet.js opl.wasm)
set(missing)
set(sources)
foreach(name IN LISTS page_files)
  if(EXISTS "${TARNBEL_WEB_PAGE_DIR}/${name}")
    list(APPEND sources "${TARNBEL_WEB_PAGE_DIR}/${name}")
  else()
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(STATUS "No web page in ${TARNBEL_WEB_PAGE_DIR} (${missing} missing): the installed "
    "tarnbel-assets export-html will need --page DIR")
  return()
endif()
file(INSTALL ${sources} DESTINATION "${CMAKE_INSTALL_PREFIX}/${TARNBEL_WEB_DESTINATION}")
