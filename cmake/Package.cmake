# Installing the game (cmake --install) and its Debian package (cpack, see scripts/package):
# the executable, its Resources/ and configuration under share/pawpairs/, a desktop entry,
# icons of the usual sizes and a manual page. Make the assets (scripts/assets) first.
include(GNUInstallDirs)

# The settings file the installed game reads; a release supplies its production file here.
set(PAWPAIRS_PACKAGE_SETTINGS "${CMAKE_SOURCE_DIR}/config/dev.json" CACHE FILEPATH
  "Settings file installed as share/pawpairs/config/settings.json")

install(TARGETS pawpairs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pawpairs/Resources
  PATTERN "icons" EXCLUDE PATTERN ".*" EXCLUDE)
install(FILES ${PAWPAIRS_PACKAGE_SETTINGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/pawpairs/config
  RENAME settings.json)
install(FILES ${CMAKE_SOURCE_DIR}/config/store-sandbox.json ${CMAKE_SOURCE_DIR}/config/gameservice-sandbox.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/pawpairs/config)
install(FILES ${CMAKE_SOURCE_DIR}/app/pawpairs.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Resources/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# Manual pages are installed compressed.
set(manpage_gz ${CMAKE_BINARY_DIR}/pawpairs.6.gz)
add_custom_command(OUTPUT ${manpage_gz}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/app/pawpairs.6 > ${manpage_gz}
  DEPENDS ${CMAKE_SOURCE_DIR}/app/pawpairs.6 VERBATIM)
add_custom_target(pawpairs_manpage DEPENDS ${manpage_gz})
add_dependencies(pawpairs pawpairs_manpage)
install(FILES ${manpage_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/assets/docs/credits.txt ${CMAKE_SOURCE_DIR}/assets/docs/licenses.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pawpairs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pawpairs)
set(CPACK_PACKAGE_VERSION 1.2.0)
set(CPACK_PACKAGE_CONTACT "Paw Pairs developers <games@pawpairs.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual memory game with pets")
set(CPACK_PACKAGE_DESCRIPTION "Turn over cards two at a time and find every matching pair of pets: nine modes, combos, a clock, stars, coins, card sets to unlock, daily gifts, achievements and sixteen languages.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-cjk")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
