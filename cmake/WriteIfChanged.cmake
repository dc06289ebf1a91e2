# A generated source is written only when its text changes: an unchanged file keeps its time, so what
# compiles it is not built again.
function(ku_write_if_changed path text)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()
