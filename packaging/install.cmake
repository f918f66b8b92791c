# Installation in Debian's places under any prefix (DESTDIR works).  The
# Debian package is built from debian/ by "dpkg-buildpackage -us -uc -b";
# "cpack -G DEB" makes the same package from this rule alone.
#
#   games/tarvo                          the command (a launcher, see tarvo.sh.in)
#   libexec/tarvo/tarvo                  the engine
#   share/games/tarvo/option.ini         the shipped option file
#   share/games/tarvo/option.ini.sums    the checksums of those shipped before
#   share/man/man6/tarvo.6.gz            the manual page
#   share/games/plugins/xboard/tarvo.eng the xboard engine plugin
#   share/games/plugins/logos/tarvo.png  its logo
#   share/doc/tarvo/                     copyright, changelog.gz, engines.conf
include(GNUInstallDirs)

set(TARVO_INSTALL_GAMESDIR "games" CACHE STRING "Where the tarvo command goes, under the prefix (Debian: games)")

set(tarvo_pack ${PROJECT_SOURCE_DIR}/packaging)
set(tarvo_debian ${PROJECT_SOURCE_DIR}/debian)
set(tarvo_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${tarvo_out})

# The version: the engine's own text ("3.0 QZ") as a Debian version (3.0+qz).
file(STRINGS ${PROJECT_SOURCE_DIR}/config/version.h tarvo_version_line REGEX "VERSION = \"[^\"]+\"")
string(REGEX REPLACE ".*VERSION = \"([^\"]+)\".*" "\\1" TARVO_VERSION_TEXT "${tarvo_version_line}")
string(TOLOWER "${TARVO_VERSION_TEXT}" tarvo_version)
string(REGEX REPLACE "[ ]+" "+" TARVO_PACKAGE_VERSION "${tarvo_version}")

# Where the launcher finds the engine and the shipped option file: paths
# relative to its own, so that a staged tree (DESTDIR, an unpacked package)
# works as well as the installed one.
set(tarvo_gamesdir ${TARVO_INSTALL_GAMESDIR})
set(tarvo_enginedir ${CMAKE_INSTALL_LIBEXECDIR}/tarvo)
set(tarvo_datadir ${CMAKE_INSTALL_DATADIR}/games/tarvo)
foreach(d gamesdir enginedir datadir)
  if(IS_ABSOLUTE "${tarvo_${d}}")
    set(tarvo_full_${d} "${tarvo_${d}}")
  else()
    set(tarvo_full_${d} "/prefix/${tarvo_${d}}")
  endif()
endforeach()
file(RELATIVE_PATH tarvo_to_enginedir ${tarvo_full_gamesdir} ${tarvo_full_enginedir})
file(RELATIVE_PATH TARVO_TO_DATA ${tarvo_full_gamesdir} ${tarvo_full_datadir})
set(TARVO_TO_ENGINE ${tarvo_to_enginedir}/tarvo)
configure_file(${tarvo_pack}/tarvo.sh.in ${tarvo_out}/tarvo @ONLY)

# The manual page carries the shipped value of every option: they are read
# from option.ini here, so the page never disagrees with the file.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/option.ini ${PROJECT_SOURCE_DIR}/config/version.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/option.ini tarvo_option_lines REGEX "^[ \t]*[A-Za-z_]+[ \t]*=")
foreach(line IN LISTS tarvo_option_lines)
  string(REGEX REPLACE "^[ \t]*([A-Za-z_]+)[ \t]*=[ \t]*([^; \t]*).*" "\\1;\\2" pair "${line}")
  list(GET pair 0 key)
  list(GET pair 1 value)
  string(TOLOWER "${key}" key)
  set(TARVO_OPTION_${key} "${value}")
endforeach()
configure_file(${tarvo_pack}/tarvo.6.in ${tarvo_out}/tarvo.6 @ONLY)

# Debian keeps manual pages and changelogs compressed (gzip -9n: no name or
# time stamp, so the same sources give the same bytes).
find_program(TARVO_GZIP gzip)
if(TARVO_GZIP)
  add_custom_command(OUTPUT ${tarvo_out}/tarvo.6.gz
    COMMAND ${TARVO_GZIP} -9nc ${tarvo_out}/tarvo.6 > ${tarvo_out}/tarvo.6.gz
    DEPENDS ${tarvo_out}/tarvo.6 VERBATIM)
  add_custom_command(OUTPUT ${tarvo_out}/changelog.gz
    COMMAND ${TARVO_GZIP} -9nc ${tarvo_debian}/changelog > ${tarvo_out}/changelog.gz
    DEPENDS ${tarvo_debian}/changelog VERBATIM)
  set(tarvo_man ${tarvo_out}/tarvo.6.gz)
  set(tarvo_changelog ${tarvo_out}/changelog.gz)
else()
  set(tarvo_man ${tarvo_out}/tarvo.6)
  set(tarvo_changelog ${tarvo_debian}/changelog)
endif()
add_custom_target(tarvo_docs ALL DEPENDS ${tarvo_man} ${tarvo_changelog})

install(TARGETS tarvo RUNTIME DESTINATION ${tarvo_enginedir})
install(PROGRAMS ${tarvo_out}/tarvo DESTINATION ${tarvo_gamesdir})
install(FILES ${PROJECT_SOURCE_DIR}/option.ini ${tarvo_pack}/option.ini.sums DESTINATION ${tarvo_datadir})
install(FILES ${tarvo_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${tarvo_pack}/tarvo.eng DESTINATION ${CMAKE_INSTALL_DATADIR}/games/plugins/xboard)
install(FILES ${tarvo_pack}/tarvo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/games/plugins/logos)
install(FILES ${tarvo_debian}/copyright ${tarvo_pack}/engines.conf DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${tarvo_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)

# The Debian package: tarvo_<version>_<arch>.deb, described by the fields
# of debian/control.
file(READ ${tarvo_debian}/control tarvo_control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tarvo_debian}/control)
function(tarvo_control_field field out)
  string(REGEX MATCH "\n${field}: ([^\n]*)" line "${tarvo_control}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
tarvo_control_field(Maintainer CPACK_PACKAGE_CONTACT)
tarvo_control_field(Section CPACK_DEBIAN_PACKAGE_SECTION)
tarvo_control_field(Priority CPACK_DEBIAN_PACKAGE_PRIORITY)
tarvo_control_field(Architecture CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
tarvo_control_field(Suggests CPACK_DEBIAN_PACKAGE_SUGGESTS)
tarvo_control_field(Enhances CPACK_DEBIAN_PACKAGE_ENHANCES)
tarvo_control_field(Description CPACK_PACKAGE_DESCRIPTION_SUMMARY)
# The long description: the indented lines after the summary, unindented.
string(REGEX MATCH "\nDescription: [^\n]*\n(( [^\n]*\n?)*)" tarvo_description "${tarvo_control}")
string(REGEX REPLACE "(^|\n) " "\\1" tarvo_description "${CMAKE_MATCH_1}")
string(STRIP "${tarvo_description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${TARVO_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarvo developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
