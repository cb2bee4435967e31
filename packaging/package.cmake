# The Debian package (scripts/package builds it from a clean Release build):
# what CPack's DEB generator needs beyond the install rules, and the CTest
# entry that installs the package with apt and removes it again.

# The package's documentation: the copyright in Debian's machine-readable
# form and the changelog, compressed as Debian's policy wants it.
set(QUILLON_DOC_DIR share/doc/quillon)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${QUILLON_DOC_DIR})
set(QUILLON_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QUILLON_CHANGELOG_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog
                           ${CMAKE_BINARY_DIR}/packaging/changelog
                   COMMAND ${QUILLON_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(quillon_changelog ALL DEPENDS ${QUILLON_CHANGELOG_GZ})
install(FILES ${QUILLON_CHANGELOG_GZ} DESTINATION ${QUILLON_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${QUILLON_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quillon developers <quillon@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the main menu of Nokia S60 and Symbian phones")
# The long description, wrapped as Debian's control files want it (lines
# under 80 characters; CPack adds the leading blank and the "." lines).
set(CPACK_PACKAGE_DESCRIPTION
    "Quillon opens the main-menu file of a Nokia S60 or Symbian phone
(matrixmenudata.xml or appshelldata.xml, on its own, in a zip archive or in
a copy of the phone's drive) and shows each folder as a grid of icons, as
the phone does.

Folders, application shortcuts and web links can be created, renamed, moved,
hidden and deleted; names can be kept per language in the phone's DTD files;
MIF icon packs can be unpacked and built. Every edit can be undone, the
layout and comments of the file are kept, and the menu is saved in the form
the phone needs.

The package holds the editor, quillon, and its command-line companion,
quillon-cli, which reads and edits the same files from scripts.")
# dpkg-shlibdeps computes the run-time dependencies from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Nothing but the install rules: no source tree, no build folders.
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# Installs the package with apt, checks what a user gets, removes it again.
# Label "package": scripts/test leaves it out, .ci/run runs it in the
# Release build scripts/package makes.
add_test(NAME package_install
         COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/package-check.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR} ${QUILLON_VERSION})
set_tests_properties(package_install PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 1200
                                                RUN_SERIAL ON)
