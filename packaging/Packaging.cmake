# Installation layout and the Debian package (cpack -G DEB, or
# scripts/package.sh). Included from the top CMakeLists.txt when the windowed
# console is built, since the package carries all three programs.
include(GNUInstallDirs)

set(ZELVAN_PACKAGE_MAINTAINER "Zelvan maintainers <maintainers@zelvan.example>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")

install(TARGETS zelvan zelvan-cli zelvan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zelvan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/zelvan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/hicolor/${size}x${size}/apps/zelvan.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# Named after the package, not after project() as CMAKE_INSTALL_DOCDIR is.
set(zelvan_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zelvan)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${zelvan_doc_dir})

# Manual pages and the changelog go in gzipped without name or time stamp
# (gzip -9n), as Debian policy asks.
set(zelvan_gz_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${zelvan_gz_dir}/changelog @ONLY)
set(zelvan_gz_outputs)
foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/docs/man/zelvan.1 ${PROJECT_SOURCE_DIR}/docs/man/zelvan-cli.1
                        ${PROJECT_SOURCE_DIR}/docs/man/zelvan-sim.1 ${zelvan_gz_dir}/changelog)
  get_filename_component(name ${source} NAME)
  set(plain ${zelvan_gz_dir}/gz/${name})
  add_custom_command(OUTPUT ${plain}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${zelvan_gz_dir}/gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
                     COMMAND gzip -9nf ${plain}
                     DEPENDS ${source} VERBATIM)
  list(APPEND zelvan_gz_outputs ${plain}.gz)
endforeach()
add_custom_target(zelvan_package_files ALL DEPENDS ${zelvan_gz_outputs})
list(FILTER zelvan_gz_outputs EXCLUDE REGEX "changelog")
install(FILES ${zelvan_gz_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${zelvan_gz_dir}/gz/changelog.gz DESTINATION ${zelvan_doc_dir})

# cpack packages what is built; it must not start a build of everything
# (scripts/package.sh builds just the packaged targets, and the package test
# runs beside other tests).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZELVAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test console for air-conditioning units on a serial line")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Zelvan drives an air-conditioning unit, or its monitoring module, over a\n"
       "serial port as the master of its ASCII hex protocol. The Qt console sends\n"
       "any of twelve commands, polls the unit in a cycle, shows decoded values,\n"
       "unit state and 24 alarm lamps, writes set-points, the module clock and\n"
       "remote on/off, and keeps a time-stamped traffic log with statistics.\n"
       "\n"
       "zelvan-cli is the same console for terminals and scripts; zelvan-sim is a\n"
       "simulated unit on a pseudo-terminal, with fault injection.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see: the font the windows are drawn in, Qt's own
# Chinese texts, and the platform plugins without which no window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, qt6-translations-l10n, qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
