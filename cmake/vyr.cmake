# Helpers shared by every CMakeLists of the tree.

# vyr_library(NAME src...): one static library of a subsystem, with src/ on the
# include path so that headers are named by their folder ("frame/routines.h").
function(vyr_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY VYR_LIBRARIES ${name})  # checked for cycles (vyr_check_library_chain)
endfunction()

# Test programs are listed here as they are defined, so that the plain build
# can also run the sanitizer build's copies of them (see subbuilds.cmake).
set_property(GLOBAL PROPERTY VYR_TEST_PROGRAMS "")
set_property(GLOBAL PROPERTY VYR_FUZZ_TARGETS "")

# vyr_test(NAME SOURCES src... LIBS lib...): one GoogleTest program; each of its
# cases becomes a ctest test.
function(vyr_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vyr_test_support GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VYR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY VYR_TEST_PROGRAMS ${name})
endfunction()

# vyr_fuzzer(NAME SOURCES src... LIBS lib... SEEDS dir): a libFuzzer target of a
# file reader. Seeds live in the source tree or are written by vyrdata at build
# time; the smoke test runs the target for VYR_FUZZ_SECONDS over them.
function(vyr_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VYR_FUZZ_TARGETS "${name}|${F_SEEDS}")
  if(VYR_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
endfunction()

# vyr_check_library_chain(lib...): fails the configuration when the project's
# libraries link in a cycle, or when one of them asks for
# LINK_INTERFACE_MULTIPLICITY (which only a cycle needs). The layers link each
# to the one below it (see docs/architecture.md).
function(_vyr_visit lib path)
  if(lib IN_LIST path)
    list(APPEND path ${lib})
    list(JOIN path " -> " cycle)
    message(FATAL_ERROR "the libraries link in a cycle: ${cycle}")
  endif()
  get_property(done GLOBAL PROPERTY _VYR_CHAIN_DONE)
  if(lib IN_LIST done)
    return()
  endif()
  list(APPEND path ${lib})
  get_target_property(links ${lib} LINK_LIBRARIES)
  if(links)
    foreach(next IN LISTS links)
      if(next MATCHES "^vyr_" AND TARGET ${next})
        _vyr_visit(${next} "${path}")
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY _VYR_CHAIN_DONE ${lib})
endfunction()

function(vyr_check_library_chain)
  foreach(lib IN LISTS ARGN)
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(multiplicity ${lib} LINK_INTERFACE_MULTIPLICITY)
    if(multiplicity)
      message(FATAL_ERROR "${lib} sets LINK_INTERFACE_MULTIPLICITY: its libraries link in a cycle")
    endif()
    _vyr_visit(${lib} "")
  endforeach()
endfunction()
