# tv_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable per library; each test case becomes a CTest entry, labelled with the
# executable's name (ctest -L name runs one program's tests).
function(tv_add_test name)
  if(NOT TALVERO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TALVERO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/test/data"
               LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()
