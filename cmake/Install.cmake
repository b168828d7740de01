# Install rules.  Included at the end of the top CMakeLists.txt, after every
# target exists.
#
#   cmake --install BUILD --prefix P                     a tree that runs from P
#   cmake --install BUILD --prefix P --component tools   one part of it
#
# The layout is the one of the Debian packages (debian/), which take their
# files from these rules, one component each:
#   shell  PREFIX/games/starvane-shell, its man page, desktop entry, icons,
#          AppStream metadata and docs (share/doc/starvane-shell)
#   tools  PREFIX/bin/shellpack and mkbkgnd, their man pages, the authoring
#          guide (share/doc/starvane-shell-tools)
#   data   the sample set in PREFIX/share/games/starvane-shell/tolvern and
#          its editable sources in share/doc/starvane-shell-data/examples

include(GNUInstallDirs)

set(STARVANE_INSTALL_GAMESDIR "games" CACHE STRING
  "Where the shell is installed, relative to the prefix (or absolute)")
set(STARVANE_INSTALL_SAMPLEDIR "${CMAKE_INSTALL_DATADIR}/games/starvane-shell/tolvern")
set(_docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc")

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
# The tools' --version.
set_property(SOURCE tools/shellpack/shellpack.cpp tools/mkbkgnd/mkbkgnd.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "STARVANE_VERSION=\"${PROJECT_VERSION}\"")

# The shell.
install(TARGETS starvane-shell RUNTIME DESTINATION ${STARVANE_INSTALL_GAMESDIR} COMPONENT shell)
install(FILES man/starvane-shell.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT shell)
install(FILES README.md LICENSE docs/QUIRKS.md docs/DEVIATIONS.md
  DESTINATION ${_docdir}/starvane-shell COMPONENT shell)
foreach(size 48x48 256x256)
  install(FILES packaging/icons/${size}/starvane-shell.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps COMPONENT shell)
endforeach()
install(FILES packaging/org.example.starvane_shell.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT shell)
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
" COMPONENT shell)

# The tools.
if(TARGET shellpack)
  install(TARGETS shellpack mkbkgnd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES man/shellpack.1 man/mkbkgnd.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  install(FILES docs/AUTHORING.md DESTINATION ${_docdir}/starvane-shell-tools COMPONENT tools)
endif()

# The sample set and its sources.
install(FILES
    data/BKGND.SHL data/MENU.SHL data/PRODUCTS.SHL
    data/INSTRUCT.SHL data/QUICK.SHL data/ORDER.SHL
  DESTINATION ${STARVANE_INSTALL_SAMPLEDIR} COMPONENT data)
install(PROGRAMS data/TOLVERN.EXE data/LOADSCN.EXE DESTINATION ${STARVANE_INSTALL_SAMPLEDIR} COMPONENT data)
install(DIRECTORY data/src/ DESTINATION ${_docdir}/starvane-shell-data/examples COMPONENT data)
