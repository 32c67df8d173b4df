# The Windows packages: a zip (tarnbel-VERSION-windows-x64.zip) and an NSIS installer
# (tarnbel-VERSION-windows-x64.exe) with a Start-menu entry and an uninstaller. Both hold the
# two programs, static and stripped, the demo world beside them (where the game looks last),
# the example worlds in worlds\NAME with their sources, the web page export-html takes in web\
# (when the web preset is built first), the world file's description, the licence and a short
# README, the last three with CR LF line ends.

# The icon: the hero's standing frame facing down (sprite 2) at 16, 32, 48 and 256 pixels,
# rendered by the asset tool (under Wine, the build's emulator) and joined by ImageMagick.
find_program(TARNBEL_CONVERT convert REQUIRED)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(icon ${icon_dir}/tarnbel.ico)
set(icon_pngs)
foreach(scale 1 2 3 16)
  math(EXPR size "16 * ${scale}")
  list(APPEND icon_pngs ${icon_dir}/tarnbel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND tarnbel-assets render-sprite ${TARNBEL_DATA_DIR}/SPRITELIB.DAT 2 --scale 1 -o ${icon_dir}/tarnbel-16.png
  COMMAND tarnbel-assets render-sprite ${TARNBEL_DATA_DIR}/SPRITELIB.DAT 2 --scale 2 -o ${icon_dir}/tarnbel-32.png
  COMMAND tarnbel-assets render-sprite ${TARNBEL_DATA_DIR}/SPRITELIB.DAT 2 --scale 3 -o ${icon_dir}/tarnbel-48.png
  COMMAND tarnbel-assets render-sprite ${TARNBEL_DATA_DIR}/SPRITELIB.DAT 2 --scale 16 -o ${icon_dir}/tarnbel-256.png
  COMMAND ${TARNBEL_CONVERT} ${icon_pngs} ${icon}
  DEPENDS tarnbel-assets ${TARNBEL_DATA_DIR}/SPRITELIB.DAT
  COMMENT "The icon of tarnbel.exe"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${icon})
set(TARNBEL_ICON ${icon})
configure_file(windows/tarnbel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarnbel.rc @ONLY)
target_sources(tarnbel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarnbel.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tarnbel.rc PROPERTIES OBJECT_DEPENDS ${icon})
add_dependencies(tarnbel windows_icon)

# Text files with the line ends Notepad expects.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/docs/world-file.md ${CMAKE_CURRENT_BINARY_DIR}/world-file.md
  @ONLY NEWLINE_STYLE CRLF)

install(TARGETS tarnbel tarnbel-assets RUNTIME DESTINATION .)
install(FILES ${TARNBEL_DATA_DIR}/EDITOR.DAT ${TARNBEL_DATA_DIR}/SPRITELIB.DAT
  ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
  ${CMAKE_CURRENT_BINARY_DIR}/world-file.md DESTINATION .)
# The web page export-html takes, in web\ beside the programs and the demo, when the web
# preset has been built before the packages are made (web_page.cmake).
set(TARNBEL_WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH
  "The web build whose page the packages carry for tarnbel-assets export-html")
install(CODE "set(TARNBEL_WEB_PAGE_DIR \"${TARNBEL_WEB_PAGE_DIR}\")
set(TARNBEL_WEB_DESTINATION web)")
install(SCRIPT web_page.cmake)
# The example worlds, as the Linux installation carries them: worlds\NAME beside the game.
include(worlds.cmake)
tarnbel_install_worlds(worlds)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME tarnbel)
set(CPACK_PACKAGE_VENDOR "The Tarnbel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Top-down tile-world game with its demo world")
set(CPACK_PACKAGE_FILE_NAME tarnbel-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tarnbel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tarnbel)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
# The Start-menu entry: tarnbel.exe, named Tarnbel; CPack adds the uninstaller's entry.
set(CPACK_PACKAGE_EXECUTABLES tarnbel Tarnbel)
# A 64-bit installer, as the game is: it runs where the game runs, a 64-bit Wine included.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME Tarnbel)
set(CPACK_NSIS_DISPLAY_NAME Tarnbel)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME tarnbel.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN tarnbel.exe)
include(CPack)
