# Fails with a hint when the demo data the page needs has not been packed yet.
foreach(f EDITOR.DAT SPRITELIB.DAT)
  if(NOT EXISTS "${DIR}/${f}")
    message(FATAL_ERROR "${DIR}/${f} is missing: build the default preset first "
                        "(cmake --preset default && cmake --build --preset default)")
  endif()
endforeach()
