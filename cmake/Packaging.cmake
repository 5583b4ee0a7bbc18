# Installing and packaging: `cmake --install build [--prefix DIR]` puts the program in
# bin/, its manual page in share/man/man1/, its bash completion in
# share/bash-completion/completions/, the systemd unit of its web view in
# lib/systemd/system/ and its copyright file and changelog in share/doc/ona-tariff/;
# `cpack -G DEB` (in the build directory) makes a Debian package of the same files.
include(GNUInstallDirs)

# The package's maintainer, set here only: the package's Maintainer field and the
# signature of the changelog's entries. A release build names a real address with
# -DONA_MAINTAINER="Name <address>"; example.org is a domain reserved for examples.
set(ONA_MAINTAINER "ona-tariff developers <ona-tariff@example.org>"
    CACHE STRING "The maintainer of the Debian package, as Name <address>")

# Installed directories are 0755 whatever the umask, so the package's are too.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ona-tariff RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the changelog, compressed as Debian ships them (gzip -9n: no name,
# no time stamp).
set(ONA_MAN_SOURCE ${PROJECT_SOURCE_DIR}/doc/ona-tariff.1)
# The changelog in Debian's format, signed by the maintainer. The package is native (its
# version is the program's, with no Debian revision), so the file is changelog.gz.
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
set(ONA_CHANGELOG_SOURCE ${PROJECT_BINARY_DIR}/doc/changelog)
find_program(ONA_GZIP gzip)
if(ONA_GZIP)
  set(ONA_MAN_PAGE ${PROJECT_BINARY_DIR}/man/ona-tariff.1.gz)
  add_custom_command(
    OUTPUT ${ONA_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${ONA_MAN_SOURCE} ${PROJECT_BINARY_DIR}/man/ona-tariff.1
    COMMAND ${ONA_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/ona-tariff.1
    DEPENDS ${ONA_MAN_SOURCE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  set(ONA_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${ONA_CHANGELOG}
    COMMAND ${ONA_GZIP} -9nkf ${ONA_CHANGELOG_SOURCE}
    DEPENDS ${ONA_CHANGELOG_SOURCE}
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(ona-tariff-docs ALL DEPENDS ${ONA_MAN_PAGE} ${ONA_CHANGELOG})
else()
  set(ONA_MAN_PAGE ${ONA_MAN_SOURCE})
  set(ONA_CHANGELOG ${ONA_CHANGELOG_SOURCE})
endif()
install(FILES ${ONA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${ONA_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${PROJECT_SOURCE_DIR}/doc/ona-tariff.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME ona-tariff)

# The web view as a systemd service (`ona-tariff serve`), installed disabled: the package
# has no script that enables or starts it. Its ExecStart names the program where this
# install puts it (/usr/bin in the package), so the unit is written when installing.
install(CODE "
  set(ONA_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/doc/ona-tariff.service.in\"
                 \"${PROJECT_BINARY_DIR}/systemd/ona-tariff.service\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/systemd/ona-tariff.service DESTINATION lib/systemd/system)

# The Debian package.
if(NOT PROJECT_VERSION)
  message(WARNING "project() names no VERSION; the package's version will be wrong")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ona-tariff)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ONA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reference of the tariffs under which ONA services are filed, by state")
set(CPACK_PACKAGE_DESCRIPTION
    "A menu-driven program for an 80x25 terminal that tells a telephone company's
staff under which tariff, and which section of it, each Open Network
Architecture (ONA) service is filed in each state. It reads fixed-column data
files (MASTER.TR, MASTER.SVC, DETAIL.TR) and writes its reports to the screen,
the printer or REPORT.OUT. Its subcommands check every line of the data files,
write every report as text, CSV or JSON, search the services, list the
states, services and tariffs, and serve the same as read-only web pages
(a systemd unit for that is included, disabled).")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ona-tariff_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ONA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# lp for printing, bash-completion to load the completion, systemd to run the web view.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, bash-completion, systemd")
# The libraries the program links, with their versions, as dpkg-shlibdeps (dpkg-dev) finds
# them; without it, the same packages by name.
find_program(ONA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ONA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libmicrohttpd12, libncursesw6, libstdc++6, libtinfo6, libxlsxwriter4, zlib1g")
endif()

include(CPack)
