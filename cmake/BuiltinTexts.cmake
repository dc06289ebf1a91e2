# Writes the English language file of the medium template as a C++ source that the program compiles
# in: a text that a language file lacks (one made before the text existed) is shown in English instead
# of as a blank box (src/text/Text.cpp).
#   cmake -DSOURCE=.../kupdata.eng -DOUT=.../BuiltinTexts.cpp -P BuiltinTexts.cmake
# The font keys are left out: their own fallbacks depend on the fonts installed.
cmake_minimum_required(VERSION 3.20)
foreach(var SOURCE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuiltinTexts.cmake needs -D${var}=...")
  endif()
endforeach()
file(READ ${SOURCE} content)
# Characters that CMake's lists or a C++ literal would take for their own, out of the way first.
string(REPLACE "\\" "\\\\" content "${content}")
string(REPLACE "\"" "\\\"" content "${content}")
string(REPLACE ";" "<ku-semicolon>" content "${content}")
string(REPLACE "[" "<ku-open>" content "${content}")
string(REPLACE "]" "<ku-close>" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(keys "")
set(values "")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^(res[A-Za-z0-9_]+)=(.*)$")
    continue()
  endif()
  set(key ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" value)
  if(NOT key MATCHES "^resFONT")
    string(REPLACE "<ku-semicolon>" ";" value "${value}")
    string(REPLACE "<ku-open>" "[" value "${value}")
    string(REPLACE "<ku-close>" "]" value "${value}")
    string(APPEND keys "    L\"${key}\",\n")
    string(APPEND values "    L\"${value}\",\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE} holds no texts")
endif()
string(CONCAT text "// Written by the build from ${SOURCE}.\n"
       "#include <cstddef>\n"
       "extern const std::size_t kBuiltinTextCount;\n"
       "extern const wchar_t* const kBuiltinTextKeys[];\n"
       "extern const wchar_t* const kBuiltinTextValues[];\n"
       "const std::size_t kBuiltinTextCount = ${count};\n"
       "const wchar_t* const kBuiltinTextKeys[] = {\n${keys}};\n"
       "const wchar_t* const kBuiltinTextValues[] = {\n${values}};\n")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
ku_write_if_changed(${OUT} "${text}")
