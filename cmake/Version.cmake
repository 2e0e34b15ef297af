# The program's version is the one project() names, and nothing else names it: both programs
# include the generated QuillaneVersion.h through the quillane_version target, and the install
# files that carry a version (man pages, package) are made from PROJECT_VERSION too.
configure_file(${CMAKE_CURRENT_LIST_DIR}/QuillaneVersion.h.in
               ${PROJECT_BINARY_DIR}/generated/QuillaneVersion.h @ONLY)
add_library(quillane_version INTERFACE)
target_include_directories(quillane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
