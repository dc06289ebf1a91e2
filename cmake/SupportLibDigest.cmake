# Writes the SHA-256 of the support library as a C++ source that the program compiles in: KUPDATE.EXE
# loads no KUSUPP.DLL but the one it was built with (src/platform/SupportLib.cpp).
#   cmake -DLIBRARY=.../KUSUPP.DLL -DOUT=.../SupportLibDigest.cpp -P SupportLibDigest.cmake
# The source is rewritten only when the digest changes, so a relink of the library that gives the same
# bytes rebuilds nothing.
cmake_minimum_required(VERSION 3.20)
foreach(var LIBRARY OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "SupportLibDigest.cmake needs -D${var}=...")
  endif()
endforeach()
file(SHA256 ${LIBRARY} digest)
string(REGEX REPLACE "(..)" "0x\\1, " bytes "${digest}")
string(REGEX REPLACE ", $" "" bytes "${bytes}")
string(CONCAT text "// Written by the build from ${LIBRARY}: its SHA-256 ${digest}.\n"
       "extern const unsigned char kBuiltSupportLibraryDigest[32];\n"
       "const unsigned char kBuiltSupportLibraryDigest[32] = {${bytes}};\n")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
ku_write_if_changed(${OUT} "${text}")
