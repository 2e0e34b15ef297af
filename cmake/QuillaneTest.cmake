include(GoogleTest)
find_package(GTest REQUIRED)

# quillane_add_test(<folder> LIBS <targets>...)
# Builds every .cpp file of the calling tests/<folder> directory into one GoogleTest executable
# named test_<folder>, linked with the layer libraries it tests, and registers its cases with CTest.
function(quillane_add_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} quillane_test_support GTest::gtest
                                          GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
