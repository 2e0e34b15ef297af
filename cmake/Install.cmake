# Where `cmake --install` (and so the Debian package, see Package.cmake) puts Quillane, in the
# layout the desktop expects under the prefix: the programs in bin/, the desktop entry, icon and
# AppStream metadata where menus, task bars and software centres look, the manual pages and the
# bash completion where man and bash find them, and the licence and changelog in the doc folder.
include(GNUInstallDirs)

set(_data ${PROJECT_SOURCE_DIR}/data)
set(_built ${PROJECT_BINARY_DIR}/data)
set(_app_id org.quillane.Quillane)
# GNUInstallDirs would name the doc folder after the project (Quillane); Debian's is the
# package's name.
set(QUILLANE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillane)

install(TARGETS quillane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_built}/man/quillane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_data}/completions/quillane-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
if(NOT WIN32)
  # systemd looks for user units under lib/ whatever the library folder is.
  install(FILES ${_data}/systemd/quillane-serve.service DESTINATION lib/systemd/user)
endif()
install(FILES ${_data}/deb/copyright ${_built}/deb/changelog.gz
        DESTINATION ${QUILLANE_INSTALL_DOCDIR})

if(QUILLANE_BUILD_GUI)
  install(TARGETS quillane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_built}/man/quillane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_data}/${_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${_data}/${_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(FILES ${_data}/icons/${_app_id}.svg
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${_built}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()
