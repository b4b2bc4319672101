# What cmake --install puts where (GNU install dirs), and the .deb CPack
# makes of it (make deb). The binary finds its module and its data from its
# own folder (src/host/build_info.h.in), so the prefix may move.
set(TORVA_APP_ID io.github.torva.torva)
string(TIMESTAMP TORVA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TORVA_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
set(TORVA_MAINTAINER "The torva developers <torva@example.org>" CACHE STRING "Maintainer of the package")

install(TARGETS torva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET torva-grade)
  install(TARGETS torva-grade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# A module is no program: not executable.
install(TARGETS torva-sdl LIBRARY DESTINATION ${TORVA_INSTALL_MODULEDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${TORVA_HELP_FILE} DESTINATION ${TORVA_INSTALL_DATADIR})
install(FILES ${TORVA_SAMPLE_FILE} DESTINATION ${TORVA_INSTALL_DATADIR}/USER)

# The man page, the changelog and the metainfo carry the version; pages
# and changelogs are installed compressed without a time stamp, as Debian
# wants them.
set(TORVA_DIST ${CMAKE_BINARY_DIR}/dist)
configure_file(data/torva.1 ${TORVA_DIST}/torva.1 @ONLY)
configure_file(data/torva-grade.1 ${TORVA_DIST}/torva-grade.1 @ONLY)
configure_file(data/changelog.in ${TORVA_DIST}/changelog @ONLY)
configure_file(data/torva.metainfo.xml.in ${TORVA_DIST}/${TORVA_APP_ID}.metainfo.xml @ONLY)
find_program(GZIP gzip REQUIRED)
set(TORVA_DIST_FILES)
foreach(f torva.1 torva-grade.1 changelog)
  add_custom_command(OUTPUT ${TORVA_DIST}/${f}.gz
    COMMAND ${GZIP} -9nf -k ${TORVA_DIST}/${f}
    DEPENDS ${TORVA_DIST}/${f} VERBATIM)
  list(APPEND TORVA_DIST_FILES ${TORVA_DIST}/${f}.gz)
endforeach()

# The icon: drawn as an SVG of square pixels (scripts/draw_icon.py), the
# PNG sizes rendered from it.
set(TORVA_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/torva.svg)
set(TORVA_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(n IN LISTS TORVA_ICON_SIZES)
    set(png ${TORVA_DIST}/icons/${n}x${n}/torva.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVA_DIST}/icons/${n}x${n}
      COMMAND ${RSVG_CONVERT} -w ${n} -h ${n} -o ${png} ${TORVA_ICON_SVG}
      DEPENDS ${TORVA_ICON_SVG} VERBATIM)
    list(APPEND TORVA_DIST_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert not found (librsvg2-bin): only the SVG icon is installed")
endif()
add_custom_target(torva_dist ALL DEPENDS ${TORVA_DIST_FILES})

install(FILES ${TORVA_DIST}/torva.1.gz ${TORVA_DIST}/torva-grade.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/torva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TORVA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TORVA_DIST}/${TORVA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/copyright ${TORVA_DIST}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make deb: dependencies from the binaries (the SDL libraries through the
# module among them); the font is built into the binary, needed only to
# build it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TORVA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming environment for the teaching language Mirtel")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Torva is a full-screen editor and interpreter of Mirtel, a line-oriented
teaching language, for teachers and students, with its texts in Russian.
Programs print and read text, draw on a 640x480 screen in 16 colours, read
and write files and solve numeric tasks; an error opens the editor at its
line and column.

It runs in a window (SDL), on a terminal, or headless for scripts and tests.")
# The font's source package, named in Built-Using, since the binary holds
# what was built from it.
execute_process(COMMAND dpkg-query -S ${TORVA_FONT_PSF} OUTPUT_VARIABLE font_owner ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE ":.*" "" font_owner "${font_owner}")
set(TORVA_BUILT_USING "")
if(font_owner)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${font_owner}
                  OUTPUT_VARIABLE TORVA_BUILT_USING ERROR_QUIET)
endif()
# CPack's own .deb, finished: the Built-Using field, and no ldconfig calls
# (CPack adds them for any shared object under /usr/lib; the module in
# /usr/lib/torva is no library ldconfig serves).
configure_file(cmake/finish_deb.cmake.in ${CMAKE_BINARY_DIR}/finish_deb.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/finish_deb.cmake)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/_cpack)
include(CPack)
