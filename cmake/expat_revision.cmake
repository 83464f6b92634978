# The revision of expat that the programs carry, in TONBREL_EXPAT_REVISION:
# the REVISION that windows/build_expat.sh writes beside a library that it
# built, else the version of the Debian package that holds the library. A
# change of either configures the build again, and the revision's source
# file then changes, so that the programs are linked anew: dpkg keeps a
# package's own file times, older than a program linked before the upgrade.

get_filename_component(expat_prefix ${EXPAT_INCLUDE_DIR} DIRECTORY)
if(EXISTS ${expat_prefix}/REVISION)
  file(STRINGS ${expat_prefix}/REVISION TONBREL_EXPAT_REVISION LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${expat_prefix}/REVISION)
else()
  execute_process(COMMAND dpkg-query -S ${EXPAT_LIBRARY}
                  OUTPUT_VARIABLE expat_owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":[^:]*$" "" expat_package "${expat_owner}")
  set(TONBREL_EXPAT_REVISION "unknown")
  if(expat_package)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${expat_package}
                    OUTPUT_VARIABLE TONBREL_EXPAT_REVISION ERROR_QUIET)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 /var/lib/dpkg/info/${expat_package}.list)
  endif()
endif()
configure_file(reader/library_revisions.cc.in library_revisions.cc @ONLY)
