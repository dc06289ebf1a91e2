# Writes the public keys a medium's signature may be made with as a C++ source that the program
# compiles in (src/platform/MediumSignature.cpp): the 64 bytes X||Y of each ECDSA P-256 point.
#   cmake -DKEYS="a.pub.pem;b.pub.pem" -DOUT=.../TrustedKeys.cpp -P TrustedKeys.cmake
# Each file is a PEM "PUBLIC KEY" (as `openssl ec -pubout` writes it); anything but a P-256 key stops
# the build. The source is rewritten only when the keys change.
cmake_minimum_required(VERSION 3.20)
foreach(var KEYS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TrustedKeys.cmake needs -D${var}=...")
  endif()
endforeach()
if(KEYS STREQUAL "")
  message(FATAL_ERROR "KU_TRUSTED_KEYS names no key: a program that trusts none would take no signed medium")
endif()

# Base64 into lower-case hex, two digits a byte.
function(base64_to_hex text out_var)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(REGEX REPLACE "[^A-Za-z0-9+/]" "" text "${text}")
  string(LENGTH "${text}" length)
  set(bits 0)
  set(count 0)
  set(hex "")
  math(EXPR last "${length} - 1")
  foreach(i RANGE 0 ${last})
    string(SUBSTRING "${text}" ${i} 1 c)
    string(FIND "${alphabet}" "${c}" value)
    math(EXPR bits "((${bits} << 6) | ${value}) & 0xFFFFFF")
    math(EXPR count "${count} + 6")
    if(count GREATER_EQUAL 8)
      math(EXPR count "${count} - 8")
      math(EXPR byte "(${bits} >> ${count}) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${byte}" 2 -1 byte)
      string(LENGTH "${byte}" n)
      if(n EQUAL 1)
        set(byte "0${byte}")
      endif()
      string(APPEND hex "${byte}")
    endif()
  endforeach()
  string(TOLOWER "${hex}" hex)
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

# The DER of a P-256 SubjectPublicKeyInfo up to the point: SEQUENCE, the algorithm (id-ecPublicKey,
# prime256v1), BIT STRING of 66 bytes, no unused bits, uncompressed point (04).
set(spki_prefix "3059301306072a8648ce3d020106082a8648ce3d030107034200" "04")
string(CONCAT spki_prefix ${spki_prefix})
set(entries "")
set(names "")
foreach(key IN LISTS KEYS)
  if(NOT EXISTS "${key}")
    message(FATAL_ERROR "KU_TRUSTED_KEYS: no file ${key}")
  endif()
  file(READ "${key}" pem)
  if(NOT pem MATCHES "-----BEGIN PUBLIC KEY-----(.*)-----END PUBLIC KEY-----")
    message(FATAL_ERROR "KU_TRUSTED_KEYS: ${key} holds no PEM public key (BEGIN PUBLIC KEY)")
  endif()
  base64_to_hex("${CMAKE_MATCH_1}" der)
  string(LENGTH "${der}" n)
  string(SUBSTRING "${der}" 0 54 head)
  if(NOT n EQUAL 182 OR NOT head STREQUAL spki_prefix)
    message(FATAL_ERROR "KU_TRUSTED_KEYS: ${key} is not an ECDSA P-256 public key")
  endif()
  string(SUBSTRING "${der}" 54 128 point)
  string(REGEX REPLACE "(..)" "0x\\1, " bytes "${point}")
  string(REGEX REPLACE ", $" "" bytes "${bytes}")
  get_filename_component(name "${key}" NAME)
  string(APPEND entries "    {{${bytes}}},  // ${name}\n")
endforeach()
list(LENGTH KEYS count)
string(CONCAT text "// Written by the build from KU_TRUSTED_KEYS: the public points a medium's signature is checked with.\n"
       "#include <cstddef>\n"
       "struct TrustedPoint { unsigned char xy[64]; };\n"
       "extern const TrustedPoint kTrustedMediumKeys[];\n"
       "extern const size_t kTrustedMediumKeyCount;\n"
       "const TrustedPoint kTrustedMediumKeys[] = {\n${entries}};\n"
       "const size_t kTrustedMediumKeyCount = ${count};\n")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
ku_write_if_changed(${OUT} "${text}")
