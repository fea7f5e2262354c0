# What `cmake --install` puts under the prefix, and the Debian package built
# from it by `cpack`:
#
#   bin/zentoro, bin/zentoro-server
#   share/zentoro/                      pictures, sounds, fonts, games catalogue
#   share/applications/zentoro.desktop
#   share/metainfo/zentoro.metainfo.xml
#   share/icons/hicolor/scalable/apps/zentoro.svg
#
# The installed app finds its assets as ../share/zentoro from the folder of its
# own binary, so the folders are fixed here rather than taken from
# GNUInstallDirs, whose CMAKE_INSTALL_BINDIR or DATADIR could pull them apart.

install(TARGETS zentoro zentoro-server RUNTIME DESTINATION bin)
install(DIRECTORY ${ZENTORO_ASSET_DIR}/ DESTINATION share/zentoro)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentoro.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentoro.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZENTORO_ASSET_DIR}/images/app_icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME zentoro.svg)
# The server's systemd unit and the operator's guide it names as its
# documentation, when the tree has them; the unit is installed, not enabled.
if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/zentoro-server.service)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentoro-server.service DESTINATION lib/systemd/system)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/operations.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/operations.md DESTINATION share/doc/zentoro)
endif()

# The Debian package: both programs in one package, zentoro_<version>_<arch>.deb.
# Build it from a tree configured without the test libraries:
#   cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZENTORO_BUILD_BENCHMARKS=OFF
#   cmake --build build-package -j && cd build-package && cpack
# dpkg-shlibdeps (dpkg-dev) derives the runtime dependencies from the
# libraries the programs link; the fonts ship in share/zentoro/fonts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentoro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zentoro developers")
set(CPACK_PACKAGE_CONTACT "Zentoro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player games against another person, and their multiplayer server")
set(CPACK_PACKAGE_DESCRIPTION "Bingo, snakes and ladders, a dice race, ultimate tic-tac-toe and a
four-in-a-row drop game, played online against another person, plus block
move for two people on one device. The package holds the desktop app,
zentoro, and the multiplayer server it plays through, zentoro-server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
