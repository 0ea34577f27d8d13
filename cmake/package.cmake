# What an installation holds beside the programs, and the Debian package made
# of it: `cmake --workflow --preset package` (or `cpack -G DEB` in a build
# folder configured with -DCMAKE_INSTALL_PREFIX=/usr) writes
# kavro_<version>_<arch>.deb. Nothing here needs the network.

set(KAVRO_MAINTAINER "KAVRO maintainers <maintainers@users.noreply.c-seed-bd09447b.example>"
    CACHE STRING "The package's maintainer, Name <address>")

# The manual pages: the version comes from project(), and each page is
# compressed as Debian's policy asks (gzip -9n: no name, no time stamp, the
# same bytes on every build).
find_program(KAVRO_GZIP gzip REQUIRED)
set(kavro_man_outputs)
foreach(page IN ITEMS kavro kavro-srif kavro-index kavro-pkt kavro-stats)
  set(KAVRO_VERSION ${PROJECT_VERSION})
  set(page_text ${PROJECT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${page_text} @ONLY)
  add_custom_command(
    OUTPUT ${page_text}.gz
    COMMAND ${KAVRO_GZIP} -9nkf ${page_text}
    DEPENDS ${page_text}
    VERBATIM)
  list(APPEND kavro_man_outputs ${page_text}.gz)
endforeach()
install(FILES ${kavro_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file in Debian's machine-readable form, derived from LICENSE:
# its copyright line and, indented, the permission text below it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE kavro_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n" kavro_copyright_line "${kavro_license}")
if(NOT kavro_copyright_line)
  message(FATAL_ERROR "LICENSE holds no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(KAVRO_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${kavro_license}" "${kavro_copyright_line}" kavro_terms_start)
string(LENGTH "${kavro_copyright_line}" kavro_copyright_length)
math(EXPR kavro_terms_start "${kavro_terms_start} + ${kavro_copyright_length}")
string(SUBSTRING "${kavro_license}" ${kavro_terms_start} -1 KAVRO_LICENSE_TERMS)
string(STRIP "${KAVRO_LICENSE_TERMS}" KAVRO_LICENSE_TERMS)
string(REPLACE "\n\n" "\n.\n" KAVRO_LICENSE_TERMS "${KAVRO_LICENSE_TERMS}")
string(REPLACE "\n" "\n " KAVRO_LICENSE_TERMS "${KAVRO_LICENSE_TERMS}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright
               @ONLY)

# The changelog, compressed as the manual pages are.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${KAVRO_GZIP} -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
  VERBATIM)
# What `cmake --install` takes from the build folder beside the programs.
add_custom_target(kavro_documents ALL DEPENDS ${kavro_man_outputs}
                                              ${PROJECT_BINARY_DIR}/doc/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/operations.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KAVRO_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet file-request processor for binkd and FrontDoor")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KAVRO answers FidoNet file requests: every requested name, wildcards
included, is resolved against alias lists and a file base; privilege levels,
barricade lists, file passwords, update times and the limits of a call
decide what goes out, and the caller gets a reply message.
 kavro-srif serves binkd through its exec line, kavro serves the FrontDoor
mailer, kavro-index builds the file base from plain folders, kavro-pkt
shows reply packets, and kavro-stats counts the calls of a period from the
logs, with a web page of charts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS binkd)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
