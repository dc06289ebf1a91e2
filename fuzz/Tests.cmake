# The test command's short fuzz runs: every harness of fuzz/harness/ for a fixed time on its seed
# corpus, from the build scripts/build.sh made in build/fuzz/ (fuzz/run.sh builds it when missing).
# Longer runs by hand: fuzz/run.sh HARNESS SECONDS.
set(KU_FUZZ_SECONDS 10 CACHE STRING "How long the test command runs each fuzz harness")
file(GLOB ku_fuzz_harnesses CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/harness/*.cpp)
find_program(KU_FUZZ_BASH bash REQUIRED)
foreach(source ${ku_fuzz_harnesses})
  get_filename_component(name ${source} NAME_WE)
  add_test(NAME fuzz.${name}
           COMMAND ${KU_FUZZ_BASH} ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${name} ${KU_FUZZ_SECONDS} ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
