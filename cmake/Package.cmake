# Installing the game (cmake --install) and its Debian packages (cpack, see scripts/package).
# pawpairs: the executable, its Resources/ and configuration under share/pawpairs/, a desktop
# entry, icons of the usual sizes and a manual page. pawpairs-server: the backend, its systemd
# unit and its settings in /etc/pawpairs/. Make the assets (scripts/assets) first.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

# The settings file the installed game reads; a release supplies its production file here.
set(PAWPAIRS_PACKAGE_SETTINGS "${CMAKE_SOURCE_DIR}/config/dev.json" CACHE FILEPATH
  "Settings file installed as share/pawpairs/config/settings.json")

# Games go to games/ (/usr/games on Debian, which is on every user's PATH); the game finds its
# data as ../share/pawpairs/ from there as from bin/.
install(TARGETS pawpairs RUNTIME DESTINATION games)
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
  ${CMAKE_SOURCE_DIR}/app/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pawpairs)
# A native package's changelog, compressed as Debian keeps it.
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/app/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_SOURCE_DIR}/app/changelog VERBATIM)
add_custom_target(pawpairs_changelog DEPENDS ${changelog_gz})
add_dependencies(pawpairs pawpairs_changelog)
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pawpairs)

# The backend as a service: run by systemd as a user of its own (made by the package), its
# settings readable by that user only.
if(TARGET pawpairs_server)
  install(TARGETS pawpairs_server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/server/package/pawpairs-server.service
    DESTINATION lib/systemd/system COMPONENT server)
  install(FILES ${PAWPAIRS_PACKAGE_SETTINGS} DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pawpairs
    RENAME settings.json PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/server/package/copyright ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pawpairs-server COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/server/package/server.json
    DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pawpairs PERMISSIONS OWNER_READ OWNER_WRITE
    COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME pawpairs)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pawpairs-server)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-cjk")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
# pg_dump and pg_restore for backups of a PostgreSQL database; the game's pictures for the
# console's message previews.
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "postgresql-client, pawpairs")
# Each package's description: its first line is the summary.
set(CPACK_COMPONENT_GAME_DESCRIPTION "Casual memory game with pets\nTurn over cards two at a time and find every matching pair of pets:\nnine modes, combos, a clock, stars, coins, card sets to unlock, daily\ngifts, achievements and sixteen languages.")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Game backend of Paw Pairs\nThe signed game API with players, records, leaderboards and the daily\nboard, on SQLite or PostgreSQL, with an operator console, Prometheus\nmetrics and backups; runs as the systemd service pawpairs-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/server/package/postinst ${CMAKE_SOURCE_DIR}/server/package/conffiles)
set(CPACK_PACKAGE_NAME pawpairs)
set(CPACK_PACKAGE_VERSION 1.2.0)
set(CPACK_PACKAGE_CONTACT "Paw Pairs developers <games@pawpairs.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
