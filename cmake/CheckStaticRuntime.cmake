# Fails when PROGRAM needs a shared C++ runtime library (libstdc++, libc++,
# libc++abi, libunwind or libgcc_s): run after linking the shell with the
# runtime linked in, so a flag or library that brings the shared one back
# breaks the build.
#   cmake -DPROGRAM=FILE -DREADELF=readelf -P CheckStaticRuntime.cmake
if(NOT READELF)
  set(READELF readelf)
endif()
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry ${needed})
  if(entry MATCHES "\\[(lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|gcc_s|unwind)\\.so[^]]*)\\]")
    message(FATAL_ERROR "${PROGRAM} needs ${CMAKE_MATCH_1}, "
      "but STARVANE_STATIC_RUNTIME links the C++ runtime into it")
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${READELF} listed no libraries for ${PROGRAM}")
endif()
