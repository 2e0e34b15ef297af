include(GoogleTest)
if(WIN32)
  # No GoogleTest for Windows among Debian's packages: its sources (package googletest) are
  # built here with the rest.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(_target gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_target})
      add_library(GTest::${_target} ALIAS ${_target})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# quillane_add_test(<folder> LIBS <targets>... [WINDOWS <files>...])
# Builds every .cpp file of the calling tests/<folder> directory into one GoogleTest executable
# named test_<folder>, linked with the layer libraries it tests, and registers its cases with CTest.
# For Windows only the files after WINDOWS go in (those that need neither the local site in
# their own process nor a POSIX system), and a folder without them builds no test there; the
# native build runs the Windows executables under Wine (tests/windows).
function(quillane_add_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS;WINDOWS" ${ARGN})
  if(WIN32)
    list(TRANSFORM ARG_WINDOWS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} quillane_test_support GTest::gtest
                                          GTest::gmock GTest::gtest_main)
  if(WIN32)
    set_property(GLOBAL APPEND PROPERTY QUILLANE_WINDOWS_TESTS ${target})
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
