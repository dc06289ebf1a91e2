# Delay-import libraries for system DLLs. The executable imports only kernel32, advapi32 and the C
# runtime directly; every other system library is delay-loaded, so that it is first loaded after the
# start-up code has limited the DLL search to the system directory, and by the program's own hook
# (src/platform/SystemLibraries.cpp) rather than by a search that starts in the program's directory.
#
# ku_delay_import_library(VAR dll) sets VAR to a library made from mingw-w64's own import library of
# the DLL (every function it exports by name), whose calls go through the delay-load helper.
function(ku_delay_import_library out_var dll)
  find_library(KU_IMPORT_LIB_${dll} NAMES ${dll} REQUIRED NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
  set(import_lib ${KU_IMPORT_LIB_${dll}})
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  set(def ${dir}/${dll}.def)
  set(lib ${dir}/lib${dll}_delay.a)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${import_lib})
  if(NOT EXISTS ${lib} OR ${import_lib} IS_NEWER_THAN ${lib} OR ${CMAKE_CURRENT_FUNCTION_LIST_FILE} IS_NEWER_THAN ${lib})
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${import_lib}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${CMAKE_NM} could not list ${import_lib}")
    endif()
    # A function export has a code thunk (T) besides its import slot; data exports, which cannot be
    # delay-loaded, have only the slot.
    string(REGEX MATCHALL "[0-9a-fA-F]+ T [^\n]+" thunks "${symbols}")
    set(exports "")
    foreach(thunk IN LISTS thunks)
      string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" name "${thunk}")
      string(APPEND exports "  ${name}\n")
    endforeach()
    if(exports STREQUAL "")
      message(FATAL_ERROR "no functions found in ${import_lib}")
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${def} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${CMAKE_DLLTOOL} could not make ${lib}")
    endif()
  endif()
  set(${out_var} ${lib} PARENT_SCOPE)
endfunction()
