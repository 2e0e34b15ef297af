# The Windows programs' icon and version information, compiled into both with windres from the
enable_language(RC)
# same icon the desktop uses (data/icons, rendered to PNG sizes by data/CMakeLists.txt).
find_program(MAGICK_CONVERT convert REQUIRED)
set(_ico ${PROJECT_BINARY_DIR}/data/quillane.ico)
set(_svg ${PROJECT_SOURCE_DIR}/data/icons/org.quillane.Quillane.svg)
add_custom_command(OUTPUT ${_ico}
  COMMAND ${MAGICK_CONVERT} -background none ${_svg} -define icon:auto-resize=256,64,48,32,16
          ${_ico}
  DEPENDS ${_svg} VERBATIM)
add_custom_target(quillane_windows_icon DEPENDS ${_ico})
set(QUILLANE_WINDOWS_ICON ${_ico})
foreach(_program quillane quillane-cli)
  if(NOT TARGET ${_program})
    continue()
  endif()
  set(QUILLANE_RC_PROGRAM ${_program})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Program.rc.in ${PROJECT_BINARY_DIR}/generated/${_program}.rc
                 @ONLY)
  target_sources(${_program} PRIVATE ${PROJECT_BINARY_DIR}/generated/${_program}.rc)
  add_dependencies(${_program} quillane_windows_icon)
endforeach()
