# What the programs install, and the two packages made from it: a .deb
# laid out as Debian policy asks, and a Windows zip to unpack anywhere.
# The manual pages take the project's version when CMake configures them.

include(GNUInstallDirs)

set(TONBREL_PACKAGE_MAINTAINER "The tonbrel developers" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")

set(manual_pages)
foreach(program ${tonbrel_programs})
  configure_file(doc/${program}.1.in doc/${program}.1 @ONLY)
  list(APPEND manual_pages ${CMAKE_CURRENT_BINARY_DIR}/doc/${program}.1)
endforeach()
set(demo_bank ${CMAKE_CURRENT_SOURCE_DIR}/examples/demo.bank)
# The web page, which the web preset builds: the packages hold it when it
# has been built before they are made.
set(TONBREL_WEB_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/build/web/tonbrel.html CACHE
    FILEPATH "The web page that the packages ship")

if(WIN32)
  # A folder to unpack: the programs, a README for Windows, the license,
  # the demo bank and the manuals as plain text.
  find_program(GROFF groff REQUIRED)
  set(manual_texts)
  foreach(page ${manual_pages})
    get_filename_component(program ${page} NAME_WE)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${program}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${GROFF} -man -Tutf8 -P-cbou ${page} > ${text}
      DEPENDS ${page} VERBATIM)
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(manual_texts ALL DEPENDS ${manual_texts})
  install(TARGETS ${tonbrel_programs} RUNTIME DESTINATION .)
  install(FILES windows/README.txt LICENSE ${manual_texts} DESTINATION .)
  install(FILES ${demo_bank} DESTINATION examples)
  install(FILES ${TONBREL_WEB_PAGE} DESTINATION . OPTIONAL)
  set(CPACK_PACKAGE_FILE_NAME tonbrel-${PROJECT_VERSION}-win64)
else()
  # Debian's policy: manual pages and the changelog compressed with gzip -9n.
  configure_file(packaging/changelog.in changelog @ONLY)
  set(compressed)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/compressed)
  foreach(file ${manual_pages} ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    get_filename_component(name ${file} NAME)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND gzip -9nc ${file} > ${gz}
      DEPENDS ${file} VERBATIM)
    list(APPEND compressed ${gz})
  endforeach()
  add_custom_target(compressed_documents ALL DEPENDS ${compressed})
  list(POP_BACK compressed changelog_gz)
  install(TARGETS ${tonbrel_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  install(FILES packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tonbrel)
  install(FILES ${demo_bank} DESTINATION ${CMAKE_INSTALL_DATADIR}/tonbrel/examples)
  install(FILES ${TONBREL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tonbrel OPTIONAL)
endif()

set(CPACK_PACKAGE_NAME tonbrel)
set(CPACK_PACKAGE_VENDOR "The tonbrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show and play the songs of song bank files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "tonbrel writes one song of a song bank file (33712 bytes, twenty\n"
    "songs) as an HTML score sheet in Shift-JIS, or lists the bank's songs,\n"
    "tonbrel-midi writes one song as a Standard MIDI File for players,\n"
    "tonbrel-musicxml writes one as a MusicXML score for notation programs,\n"
    "tonbrel-book writes a whole bank as a songbook folder,\n"
    "tonbrel-import puts a MusicXML score into one song of a bank, and\n"
    "tonbrel-edit changes a bank's songs: fields, notes and slots.\n"
    "tonbrel.html plays and shows a bank in any browser, offline.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TONBREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
# A package is made only with the web page that it ships.
configure_file(cmake/package_checks.cmake.in package_checks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_checks.cmake)
include(CPack)
