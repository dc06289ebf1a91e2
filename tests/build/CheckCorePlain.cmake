# src/core/ is the plain code the medium builder shares: every source and header compiles on its own
# with the host's compiler (no Windows headers there), and none names a header of Windows.
# -DCXX=<host compiler> -DSRC=<src directory>
file(GLOB files ${SRC}/core/*.cpp ${SRC}/core/*.h)
set(failed "")
foreach(f ${files})
  file(STRINGS ${f} windows REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](windows|win[a-z0-9_]*|[a-z]*api|shl[a-z]*|ole[a-z0-9]*|commctrl|bcrypt|lz[a-z0-9]*)\\.h[>\"]")
  if(windows)
    list(APPEND failed "${f}: ${windows}")
  endif()
  # A header is compiled as the only include of an empty source (the compiler refuses #pragma once
  # in the file it is given).
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I${SRC} -x c++ -include ${f} /dev/null
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(APPEND failed "${f} does not build natively: ${errors}")
  endif()
endforeach()
if(failed)
  string(JOIN "\n" failed ${failed})
  message(FATAL_ERROR "src/core/ must stay plain code:\n${failed}")
endif()
list(LENGTH files count)
message(STATUS "src/core/: ${count} files, all plain")
