# Authenticode signatures of the program and its support library, made by the build when a certificate
# is given (scripts/sign.sh, osslsigncode, SHA-256):
#   -DKU_SIGN_CERT=cert.pem -DKU_SIGN_KEY=key.pem   or   -DKU_SIGN_PKCS12=cert.p12
#   [-DKU_SIGN_PASS_FILE=FILE] [-DKU_SIGN_TIMESTAMP=URL]
# KUSUPP.DLL is signed right after it is linked, before its digest is written into the program: the
# program loads no library but the one it was built with, so a library signed afterwards would be
# refused. Without a certificate nothing is signed.
set(KU_SIGN_CERT "" CACHE FILEPATH "PEM certificate (chain) that signs KUPDATE.EXE and KUSUPP.DLL")
set(KU_SIGN_KEY "" CACHE FILEPATH "PEM private key of KU_SIGN_CERT")
set(KU_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with certificate and key, instead of KU_SIGN_CERT and KU_SIGN_KEY")
set(KU_SIGN_PASS_FILE "" CACHE FILEPATH "file holding the password of the key")
set(KU_SIGN_TIMESTAMP "" CACHE STRING "timestamp server URL (for releases)")

set(KU_SIGN_ARGS "")
if(KU_SIGN_PKCS12)
  list(APPEND KU_SIGN_ARGS --pkcs12 ${KU_SIGN_PKCS12})
elseif(KU_SIGN_CERT AND KU_SIGN_KEY)
  list(APPEND KU_SIGN_ARGS --cert ${KU_SIGN_CERT} --key ${KU_SIGN_KEY})
elseif(KU_SIGN_CERT OR KU_SIGN_KEY)
  message(FATAL_ERROR "KU_SIGN_CERT and KU_SIGN_KEY go together")
endif()
if(KU_SIGN_ARGS)
  if(KU_SIGN_PASS_FILE)
    list(APPEND KU_SIGN_ARGS --pass-file ${KU_SIGN_PASS_FILE})
  endif()
  if(KU_SIGN_TIMESTAMP)
    list(APPEND KU_SIGN_ARGS --timestamp ${KU_SIGN_TIMESTAMP})
  endif()
endif()

# Signs the target's file in place after every link of it.
function(ku_sign_after_build target)
  if(NOT KU_SIGN_ARGS)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/sign.sh ${KU_SIGN_ARGS} $<TARGET_FILE:${target}>
    COMMENT "Signing ${target}" VERBATIM)
endfunction()
