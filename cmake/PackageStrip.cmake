# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS). CPack's own
# stripping keeps the compiler's .comment and the .note sections, which say nothing to a user;
# drop them as Debian's own packaging does for programs.
file(GLOB_RECURSE _programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(_program IN LISTS _programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${_program}
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${_program}")
  endif()
endforeach()
