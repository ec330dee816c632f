# Installation layout and the two Debian packages (cpack -G DEB, or
# scripts/package.sh): zelvan-tools carries the command-line console and the
# simulated unit, which need no Qt, for test benches without a desktop;
# zelvan carries the window and depends on zelvan-tools. Included from the
# top CMakeLists.txt when the windowed console is built.
include(GNUInstallDirs)

set(ZELVAN_PACKAGE_MAINTAINER "Zelvan maintainers <maintainers@zelvan.example>"
    CACHE STRING "Maintainer field of the Debian packages and their changelog")

# Install components, one for each package.
set(zelvan_console console)
set(zelvan_tools tools)

install(TARGETS zelvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${zelvan_console})
install(TARGETS zelvan-cli zelvan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${zelvan_tools})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zelvan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ${zelvan_console})
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/zelvan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${zelvan_console})
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/hicolor/${size}x${size}/apps/zelvan.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT ${zelvan_console})
endforeach()

# Manual pages and the changelog go in gzipped without name or time stamp
# (gzip -9n), as Debian policy asks.
set(zelvan_gz_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${zelvan_gz_dir}/changelog @ONLY)
set(zelvan_gz_outputs)
# The plan guide too: documentation over 4 kB is compressed as well.
foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/docs/man/zelvan.1 ${PROJECT_SOURCE_DIR}/docs/man/zelvan-cli.1
                        ${PROJECT_SOURCE_DIR}/docs/man/zelvan-sim.1 ${zelvan_gz_dir}/changelog
                        ${PROJECT_SOURCE_DIR}/docs/plans/README.md)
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
install(FILES ${zelvan_gz_dir}/gz/zelvan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${zelvan_console})
install(FILES ${zelvan_gz_dir}/gz/zelvan-cli.1.gz ${zelvan_gz_dir}/gz/zelvan-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${zelvan_tools})

# Each package has its own documentation folder, named after it (not after
# project() as CMAKE_INSTALL_DOCDIR is), with the copyright and the changelog
# of the source both are built from.
set(zelvan_doc_components ${zelvan_console} ${zelvan_tools})
set(zelvan_doc_packages zelvan zelvan-tools)
foreach(component package IN ZIP_LISTS zelvan_doc_components zelvan_doc_packages)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${zelvan_gz_dir}/gz/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# A service for a line left polling (zelvan-poll@NAME, systemd's own folder
# for packaged units), an example of its settings, and the completion of the
# three programs' words, under each program's name as bash-completion looks
# them up.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/zelvan-poll@.service DESTINATION lib/systemd/system
        COMPONENT ${zelvan_tools})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/example.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvan-tools/examples COMPONENT ${zelvan_tools})
foreach(program zelvan-cli zelvan-sim)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/bash-completion/zelvan
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program}
          COMPONENT ${zelvan_tools})
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/bash-completion/zelvan
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT ${zelvan_console})

# The test plans' guide with the example plans it speaks of, beside it (as
# "here"), plain so they can be run or copied as they are.
set(zelvan_example_plans presence.toml end-of-line.toml soak.toml)
list(TRANSFORM zelvan_example_plans PREPEND ${PROJECT_SOURCE_DIR}/docs/plans/)
install(FILES ${zelvan_gz_dir}/gz/README.md.gz ${zelvan_example_plans}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvan-tools/plans COMPONENT ${zelvan_tools})

# cpack packages what is built; it must not start a build of everything
# (scripts/package.sh builds just the packaged targets, and the package test
# runs beside other tests).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZELVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zelvan_console} ${zelvan_tools})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The window: its own depends on top of what shlibdeps finds are the tools
# of the same version (the component dependency below), the font the windows
# are drawn in, Qt's own Chinese texts, and the platform plugins without which
# no window opens.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME zelvan)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_CONSOLE_DEPENDS ${zelvan_tools})
set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-dejavu-core, qt6-translations-l10n, qt6-qpa-plugins")
string(CONCAT CPACK_DEBIAN_CONSOLE_DESCRIPTION
       "test console for air-conditioning units on a serial line\n"
       "Zelvan drives an air-conditioning unit, or its monitoring module, over a\n"
       "serial port as the master of its ASCII hex protocol. The Qt console sends\n"
       "any of twelve commands, polls the unit in a cycle, shows decoded values,\n"
       "unit state and 24 alarm lamps, writes set-points, the module clock and\n"
       "remote on/off, and keeps a time-stamped traffic log with statistics.\n"
       "\n"
       "This package has the window; zelvan-tools, which it depends on, has the\n"
       "same console for terminals and scripts and the simulated unit.")

# The tools: the C++ runtime, the C library, libmosquitto and toml++,
# whatever shlibdeps finds.
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zelvan-tools)
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
       "test console for air-conditioning units, for terminals and scripts\n"
       "Zelvan drives an air-conditioning unit, or its monitoring module, over a\n"
       "serial port as the master of its ASCII hex protocol.\n"
       "\n"
       "zelvan-cli sends single commands, polls the unit in a cycle, scans for\n"
       "units, records the traffic, reports in JSON and publishes to an MQTT\n"
       "broker, for test benches and scripts without a desktop; zelvan-sim is\n"
       "a simulated unit on a pseudo-terminal, with fault injection. Neither\n"
       "needs Qt or a display; the windowed console is in the package zelvan.")
include(CPack)
