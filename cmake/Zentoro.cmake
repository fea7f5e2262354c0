# zentoro_test(NAME SOURCES file... LIBS lib... [PROPERTIES name value...])
# One GoogleTest executable registered with ctest, test by test.
include(GoogleTest)
function(zentoro_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ZENTORO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ZENTORO_TEST_ASSETS="${ZENTORO_ASSET_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300 ${ZT_PROPERTIES})
endfunction()
