include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# zq_library(NAME [DEPS ...]): a static library of every .cpp/.h in the calling folder.
function(zq_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    return()  # a folder whose first files have not landed yet
  endif()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# zq_test(NAME LABEL label [DEPS ...]): one test executable of every .cpp in the calling folder,
# with the shared test main, registered with CTest under the given label.
function(zq_test name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources} ${ARG_EXTRA_SOURCES})
  target_link_libraries(${name} PRIVATE zq_test_main ${ARG_DEPS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ZQ_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    # One value per property: gtest_discover_tests splits a list value into separate arguments.
    ENVIRONMENT_MODIFICATION "ZQ_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
endfunction()

# zq_bench(NAME [DEPS ...]): a Google Benchmark program of every .cpp in the calling folder,
# registered with CTest under the label "bench" (scripts/test leaves that label out).
function(zq_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01)
  set_tests_properties(${name} PROPERTIES LABELS bench)
endfunction()
