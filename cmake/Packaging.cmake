# Installing the game as a Linux game, and the Debian package CPack makes of it
# (scripts/package.sh; the `package_deb` test checks what comes out).
#
# Where each file goes under the prefix (/usr in the package), as a Debian player expects:
#   games/citybus                                  the game (its designer data are inside it)
#   share/applications/org.citybus.citybus.desktop   the menu entry
#   share/icons/hicolor/NxN/apps/citybus.png       the icon at 64, 128 and 256 pixels
#   share/metainfo/org.citybus.citybus.metainfo.xml  AppStream metainfo, for software centres
#   share/man/man6/citybus.6.gz                    the manual page
#   share/doc/citybus/{copyright,changelog.gz}     what every Debian package carries
# At run time the game reads nothing else of its own: the DejaVu fonts come from
# fonts-dejavu-core (a dependency), the player's progress from the data folder.
include(GNUInstallDirs)

set(CITYBUS_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(CITYBUS_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(CITYBUS_APP_ID org.citybus.citybus)
set(CITYBUS_VERSION ${PROJECT_VERSION})

install(TARGETS citybus RUNTIME DESTINATION games)
# A stripped install (CPack's) also drops the compilers' version notes, as Debian's dh_strip does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/citybus\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${CITYBUS_PACKAGING_DIR}/${CITYBUS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 64 128 256)
  install(FILES ${CITYBUS_PACKAGING_DIR}/icons/citybus-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME citybus.png)
endforeach()
configure_file(${CITYBUS_PACKAGING_DIR}/${CITYBUS_APP_ID}.metainfo.xml
  ${CITYBUS_PACKAGING_OUT}/${CITYBUS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CITYBUS_PACKAGING_OUT}/${CITYBUS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, as Debian wants them: gzip -9n keeps no
# name or time stamp, so the same sources give the same bytes.
configure_file(${CITYBUS_PACKAGING_DIR}/citybus.6 ${CITYBUS_PACKAGING_OUT}/citybus.6 @ONLY)
find_program(CITYBUS_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CITYBUS_PACKAGING_OUT}/citybus.6.gz
  COMMAND ${CITYBUS_GZIP} -9nc ${CITYBUS_PACKAGING_OUT}/citybus.6 > ${CITYBUS_PACKAGING_OUT}/citybus.6.gz
  DEPENDS ${CITYBUS_PACKAGING_OUT}/citybus.6 COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${CITYBUS_PACKAGING_OUT}/changelog.gz
  COMMAND ${CITYBUS_GZIP} -9nc ${CITYBUS_PACKAGING_DIR}/changelog > ${CITYBUS_PACKAGING_OUT}/changelog.gz
  DEPENDS ${CITYBUS_PACKAGING_DIR}/changelog COMMENT "Compressing the changelog")
add_custom_target(citybus_packaging_files ALL
  DEPENDS ${CITYBUS_PACKAGING_OUT}/citybus.6.gz ${CITYBUS_PACKAGING_OUT}/changelog.gz)
install(FILES ${CITYBUS_PACKAGING_OUT}/citybus.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CITYBUS_PACKAGING_DIR}/copyright ${CITYBUS_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/citybus)

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME citybus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "citybus developers <developers@citybus.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/citybus/)
# The libraries come from dpkg-shlibdeps; the fonts are read as files, which it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D city bus driving game")
set(CPACK_PACKAGE_DESCRIPTION
  "Keep a garage of buses, pick one of fifteen missions on the mission map, drive
to the bus stop and hold the bus in the boarding zone until the ring fills
while four passengers walk in, then drive on to the finish zone. Pedestrians
wander the streets; running over three of them fails the mission.
.
The game draws with OpenGL 3.3 and plays its sounds through OpenAL; it also
plays itself without a window (citybus --headless --autoplay).")
include(CPack)
