# The Debian package, made from a build folder by `cpack -G DEB`. What it depends on comes
# from the libraries the program links (dpkg-shlibdeps), plus what it loads without linking:
# the fonts its window is drawn in, and Qt's own translations for a Russian desktop.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "The Tolvane developers <developers@tolvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quest book for a role-playing game's journal")
set(CPACK_PACKAGE_DESCRIPTION [=[
Tolvane is for the player of a role-playing game whose game writes its
journal to JOURNAL.HTM. It imports that journal, keeps every entry as a
record, and lets the player sort the entries into groups and quests, add a
note to any record, mark quests completed, and reorder them by drag and drop.
.
Its window is in Russian; the journal and everything it stores are
Windows-1251 text.]=])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, qt6-translations-l10n")
# Without it the program still runs, through XWayland, on every desktop with an X display.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

# The copyright file and the package's changelog belong to the package, not to every
# `cmake --install`: they are a component of their own that only the package takes.
set(deb_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
set(deb_changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${deb_changelog}
    COMMAND gzip -9 --no-name --stdout ${PROJECT_SOURCE_DIR}/share/deb/changelog > ${deb_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/share/deb/changelog
    COMMENT "The package's changelog, compressed")
add_custom_target(deb_changelog ALL DEPENDS ${deb_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/share/deb/copyright ${deb_changelog}
        DESTINATION ${deb_doc_dir} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/share/deb/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME}
        COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified deb) # Unspecified: every install() that names none

include(CPack)
