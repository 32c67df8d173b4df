# The example worlds of assets/worlds/ as an installation carries them: in DESTINATION/NAME,
# the data files the build packed (EDITOR.DAT, SPRITELIB.DAT, WORLD.DAT) beside every source
# they were packed from (the map, its tiles, the sprite sheet, the song, the palette).
function(tarnbel_install_worlds destination)
  foreach(world IN LISTS TARNBEL_WORLD_NAMES)
    install(FILES ${TARNBEL_WORLDS_DIR}/${world}/EDITOR.DAT ${TARNBEL_WORLDS_DIR}/${world}/SPRITELIB.DAT
            ${TARNBEL_WORLDS_DIR}/${world}/WORLD.DAT DESTINATION ${destination}/${world})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/worlds/${world}/ DESTINATION ${destination}/${world})
  endforeach()
endfunction()
