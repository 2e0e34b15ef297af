# The Debian package: `cpack -G DEB` in a build tree makes quillane_VERSION_amd64.deb from what
# Install.cmake installs, under /usr. Build the tree in Release for it (scripts/check-package.sh
# shows the whole way, and checks the package on a fresh Debian 12 root).
set(CPACK_PACKAGE_NAME quillane)
set(CPACK_PACKAGE_VENDOR "The Quillane developers")
set(CPACK_PACKAGE_CONTACT "The Quillane developers <developers@quillane.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the stream addresses of a live room")
# The extended description as dpkg shows it: CPack indents the lines but does not wrap them.
set(CPACK_PACKAGE_DESCRIPTION [[
Quillane is a small desktop tool with one window and a Chinese user
interface. Type the room number of a live-streaming site and press the
button: Quillane downloads the room's page, reads whether the room is live,
and lists the room's FLV stream addresses, one row per quality; a
double-click copies an address. It can also load the site's categories and
page through the rooms that are live in one.

The package also holds quillane-cli, a console front end that makes the
same lookups from a terminal or a script and writes plain lines or JSON.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME quillane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quillane developers <developers@quillane.org>")
# dpkg-shlibdeps reads the libraries the programs link (Qt's widgets, libcurl, PCRE2, the C++
# run-time) and writes Depends; it needs dpkg-dev and file, and without them CPack writes no
# Depends at all, silently.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a font with Chinese characters the window shows boxes for every label.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
