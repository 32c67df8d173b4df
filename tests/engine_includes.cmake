# The engine's include boundaries, checked on what the preprocessor really reads:
# - no engine folder (driver, actors, graphics, music, input) reaches an SDL header, spelled
#   <SDL.h> or <SDL2/SDL.h>, directly or through another header;
# - no file of actors/ reaches platform/machine.h, or any other header of platform/ or of the
#   input services: the actors see plain values (the key table among them), never a device.
# Run as cmake -DCXX=compiler -DSRC=src-dir -P engine_includes.cmake; fails naming each file and
# the header it should not reach.
cmake_minimum_required(VERSION 3.25)

set(engine_folders driver actors graphics music input)
set(faults "")

foreach(folder IN LISTS engine_folders)
  file(GLOB files "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SRC}" "${file}")
    # The text first, so that an include the preprocessor cannot resolve (<SDL.h> without the
    # hosts' include path) is named as what it is.
    file(STRINGS "${file}" sdl_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL[^>\"]*[>\"]")
    foreach(line IN LISTS sdl_lines)
      string(STRIP "${line}" line)
      list(APPEND faults "${name}: ${line}")
    endforeach()
    if(sdl_lines)
      continue()
    endif()
    execute_process(
      COMMAND "${CXX}" -std=c++20 -I "${SRC}" -M -x c++ "${file}"
      OUTPUT_VARIABLE deps ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      if(errors MATCHES "(SDL[^ :]*\\.h): No such file")
        list(APPEND faults "${name}: reaches ${CMAKE_MATCH_1} through its includes")
      else()
        list(APPEND faults "${name}: does not preprocess on its own: ${errors}")
      endif()
      continue()
    endif()
    if(deps MATCHES "[/ ]SDL2?/[^ ]*\\.h")
      list(APPEND faults "${name}: reaches ${CMAKE_MATCH_0} through its includes")
    endif()
    if(folder STREQUAL "actors")
      if(deps MATCHES "platform/machine\\.h")
        list(APPEND faults "${name}: reaches platform/machine.h (declare the Machine, or pass values)")
      elseif(deps MATCHES "src/(platform/[^ ]*\\.h|input/(joystick|keyboard|timer)\\.h)")
        list(APPEND faults "${name}: reaches ${CMAKE_MATCH_1}, a device (pass the actors values)")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Engine include boundaries broken:\n  ${text}")
endif()
message(STATUS "Engine include boundaries hold")
