# The plain build (RelWithDebInfo) drives the sanitizer build (Debug), the fuzz
# build and a Release build of the programs as sub-builds, and runs the test
# programs of the first two as its own ctest tests: one ctest run, one summary.
include(ExternalProject)

set(VYR_ASAN_DIR ${CMAKE_BINARY_DIR}/sanitize)
set(VYR_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz-build)

ExternalProject_Add(vyr_sanitize_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${VYR_ASAN_DIR}
  CMAKE_ARGS -DVYR_SANITIZE=ON -DVYR_SUBBUILDS=OFF -DVYR_BENCH=OFF
             -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# The optimised build of the game and the data builder: -O3 brings warnings of
# its own, and every build type must compile with -Werror. Only the two programs
# (and the libraries under them) are built, so it costs one compile of src/.
ExternalProject_Add(vyr_release_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/release
  CMAKE_ARGS -DVYR_SUBBUILDS=OFF -DVYR_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target vyr vyrdata
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

find_program(VYR_CLANGXX NAMES clang++-14 clang++)
find_program(VYR_CLANG NAMES clang-14 clang)
if(VYR_CLANGXX)
  ExternalProject_Add(vyr_fuzz_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VYR_FUZZ_DIR}
    CMAKE_ARGS -DVYR_FUZZ=ON -DVYR_SUBBUILDS=OFF -DVYR_BENCH=OFF
               -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${VYR_CLANGXX}
               -DCMAKE_C_COMPILER=${VYR_CLANG}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
else()
  message(WARNING "clang not found: the fuzz smoke tests are left out")
endif()

set(VYR_SAN_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "VYR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

get_property(programs GLOBAL PROPERTY VYR_TEST_PROGRAMS)
foreach(p IN LISTS programs)
  get_target_property(dir ${p} BINARY_DIR)
  file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${dir})
  add_test(NAME sanitize.${p} COMMAND ${VYR_ASAN_DIR}/${rel}/${p})
  set_tests_properties(sanitize.${p} PROPERTIES ENVIRONMENT "${VYR_SAN_ENV}" TIMEOUT 600)
endforeach()

if(VYR_CLANGXX)
  get_property(fuzzers GLOBAL PROPERTY VYR_FUZZ_TARGETS)
  foreach(entry IN LISTS fuzzers)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 seeds)
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -DFUZZER=${VYR_FUZZ_DIR}/fuzz/${name} -DSEEDS=${seeds}
              -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${name} -DSECONDS=${VYR_FUZZ_SECONDS}
              -P ${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.cmake)
    math(EXPR limit "${VYR_FUZZ_SECONDS} * 3 + 60")
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT ${limit} ENVIRONMENT "${VYR_SAN_ENV}")
  endforeach()
endif()
