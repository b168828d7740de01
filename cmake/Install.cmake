# Install rules and the Debian package.  Included at the end of the top
# CMakeLists.txt, after every target exists.
#
#   cmake --install BUILD --prefix P     a tree that runs from P
#   cpack --config BUILD/CPackConfig.cmake -B OUT     OUT/starvane-shell_VERSION_ARCH.deb
#
# The layout follows what distributions expect of a game: the shell in
# PREFIX/games, the tools in PREFIX/bin, the sample set in
# PREFIX/share/games/starvane-shell/tolvern.

include(GNUInstallDirs)

set(STARVANE_PACKAGE_VERSION ${PROJECT_VERSION})
set(STARVANE_INSTALL_GAMESDIR "games" CACHE STRING
  "Where the shell is installed, relative to the prefix (or absolute)")
set(STARVANE_INSTALL_SAMPLEDIR "${CMAKE_INSTALL_DATADIR}/games/starvane-shell/tolvern")
set(STARVANE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/starvane-shell")

# Where the shell finds the installed sample set to name it in its hint: the
# same place relative to the program, so a tree moved to another prefix (or
# unpacked anywhere) names its own copy; the configured absolute path when
# that copy is not there (a program run from the build tree).
if(IS_ABSOLUTE "${STARVANE_INSTALL_GAMESDIR}")
  set(_games_full "${STARVANE_INSTALL_GAMESDIR}")
else()
  set(_games_full "${CMAKE_INSTALL_PREFIX}/${STARVANE_INSTALL_GAMESDIR}")
endif()
set(_sample_full "${CMAKE_INSTALL_PREFIX}/${STARVANE_INSTALL_SAMPLEDIR}")
file(RELATIVE_PATH _sample_from_games "${_games_full}" "${_sample_full}")
set_property(SOURCE platform/DataDir.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "STARVANE_SAMPLE_DIR=\"${_sample_full}\""
  "STARVANE_SAMPLE_FROM_PROGRAM=\"${_sample_from_games}\"")

# Compressed man pages and changelog, as Debian wants them (gzip -n: no name
# or time stamp, so the package is reproducible).
set(_man_pages man1/shellpack.1 man1/mkbkgnd.1 man6/starvane-shell.6)
set(_gz_outputs)
foreach(page ${_man_pages})
  get_filename_component(name ${page} NAME)
  get_filename_component(section ${page} DIRECTORY)
  set(out ${CMAKE_BINARY_DIR}/install/${section}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/${section}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/man/${name} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${name} VERBATIM)
  list(APPEND _gz_outputs ${out})
endforeach()
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/install/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/install/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/install/changelog > ${CMAKE_BINARY_DIR}/install/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/install/changelog VERBATIM)
list(APPEND _gz_outputs ${CMAKE_BINARY_DIR}/install/changelog.gz)
add_custom_target(starvane_install_files ALL DEPENDS ${_gz_outputs})

install(TARGETS starvane-shell RUNTIME DESTINATION ${STARVANE_INSTALL_GAMESDIR})
if(TARGET shellpack)
  install(TARGETS shellpack mkbkgnd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES
    data/BKGND.SHL data/MENU.SHL data/PRODUCTS.SHL
    data/INSTRUCT.SHL data/QUICK.SHL data/ORDER.SHL
  DESTINATION ${STARVANE_INSTALL_SAMPLEDIR})
install(PROGRAMS data/TOLVERN.EXE data/LOADSCN.EXE DESTINATION ${STARVANE_INSTALL_SAMPLEDIR})

install(FILES ${CMAKE_BINARY_DIR}/install/man1/shellpack.1.gz ${CMAKE_BINARY_DIR}/install/man1/mkbkgnd.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/install/man6/starvane-shell.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES README.md LICENSE packaging/copyright ${CMAKE_BINARY_DIR}/install/changelog.gz
  DESTINATION ${STARVANE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${STARVANE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")

# The desktop entry names absolute paths, so it is written when installing,
# for the prefix installed to.
install(CODE "
  if(IS_ABSOLUTE \"${STARVANE_INSTALL_GAMESDIR}\")
    set(_exec \"${STARVANE_INSTALL_GAMESDIR}/starvane-shell\")
  else()
    set(_exec \"\${CMAKE_INSTALL_PREFIX}/${STARVANE_INSTALL_GAMESDIR}/starvane-shell\")
  endif()
  if(_exec MATCHES \" \")
    set(_exec \"\\\"\${_exec}\\\"\")
  endif()
  set(STARVANE_DESKTOP_EXEC \"\${_exec}\")
  set(STARVANE_DESKTOP_PATH \"\${CMAKE_INSTALL_PREFIX}/${STARVANE_INSTALL_SAMPLEDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/starvane-shell.desktop.in\"
    \"${CMAKE_BINARY_DIR}/install/starvane-shell.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"${CMAKE_BINARY_DIR}/install/starvane-shell.desktop\")
")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME starvane-shell)
set(CPACK_PACKAGE_VERSION ${STARVANE_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "The starvane-shell developers <starvane-shell@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode menu, manual and order form shown before a game")
set(CPACK_PACKAGE_DESCRIPTION
  "A front end for POSIX terminals that a game's release starts in place of
the game. It draws an 80x25 PC text screen: a background picture, a main
menu, three documents to page through and a print dialogue for the manual
and the order form, then hands the process over to the game. Documents use
a small caret-code markup and may be stored compressed.
.
The package holds the shell, its authoring tools shellpack and mkbkgnd,
and a complete sample set for a made-up adventure game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups is opened at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2")
# The VGA font of shellpack's PNG renders, the watch loop of the authoring
# guide, printing to PDF.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "console-data, entr, printer-driver-cups-pdf")
include(CPack)
