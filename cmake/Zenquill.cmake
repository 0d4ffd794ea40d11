# zq_library(NAME [DEPS ...]): a static library of every .cpp/.h in the calling folder.
function(zq_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ZQ_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZQ_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
