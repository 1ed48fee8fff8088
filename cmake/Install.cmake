# What `cmake --install` puts where, and the Debian package that CPack builds
# from the same rules (`cpack -G DEB`, or scripts/package.sh).
#
#   bin/velquist, bin/velquist-dump,         the programs
#   bin/velquist-lsp
#   share/man/man1, share/man/man5           the manual pages, gzip -9n
#   share/doc/velquist/                      README.md (for users of the installed
#                                            programs), docs/, examples/, copyright
#   share/bash-completion/completions/       completion of options and homes
#   share/vim/addons/, share/vim/registry/   the Vim files (file types, syntax,
#                                            :compiler velquist), for vim-addons
#   share/emacs/site-lisp/velquist/          the Emacs modes, with emacsen-common's
#                                            scripts and /etc/emacs/site-start.d
#
# The version shown everywhere (banner, --version, manual pages, package) is
# PROJECT_VERSION, set once by project().
include(GNUInstallDirs)

set(VELQUIST_BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
  CACHE PATH "Where bash-completion loads completions from (relative to the prefix, or absolute)")
set(VELQUIST_PACKAGE_RELEASE "1" CACHE STRING "Debian revision of the package (the 1 of 2.31-1)")
set(VELQUIST_PACKAGE_MAINTAINER "Velquist developers <velquist@example.org>"
  CACHE STRING "Maintainer field of the Debian package: a name and a mail address")
# The package build (scripts/package.sh) turns this on: the emacsen-common
# scripts and the start file in /etc belong to a Debian system, not to
# another prefix.
option(VELQUIST_EMACSEN_COMMON "Install the Emacs modes' emacsen-common scripts and /etc start file" OFF)

# The docs live under the lower-case package name, whatever the project's name.
set(VELQUIST_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/velquist")
if(IS_ABSOLUTE "${VELQUIST_DOCDIR}")
  set(VELQUIST_FULL_DOCDIR "${VELQUIST_DOCDIR}")
else()
  set(VELQUIST_FULL_DOCDIR "${CMAKE_INSTALL_PREFIX}/${VELQUIST_DOCDIR}")
endif()

# Directories that the install creates get rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- Manual pages --------------------------------------------------------
# The pages carry @PROJECT_VERSION@ and @VELQUIST_FULL_DOCDIR@; they are
# filled in here and compressed the way Debian wants them (gzip -9n: best
# compression, no name or time stamp, so the same page gives the same bytes).
# Every page is filled in (so that scripts/lint-man.sh checks them all);
# velquist-dump's is installed with the program only.
find_program(VELQUIST_GZIP gzip REQUIRED)
set(velquist_man_pages velquist.1 velquist.5 velquist-dump.1 velquist-lsp.1)
set(velquist_man_outputs)
foreach(page IN LISTS velquist_man_pages)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  if((page STREQUAL "velquist-dump.1" AND NOT TARGET velquist-dump) OR
     (page STREQUAL "velquist-lsp.1" AND NOT TARGET velquist-lsp))
    continue()
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${VELQUIST_GZIP} -9n -c ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND velquist_man_outputs ${CMAKE_BINARY_DIR}/man/${page}.gz)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man ALL DEPENDS ${velquist_man_outputs})

# --- Programs --------------------------------------------------------------
install(TARGETS velquist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET velquist-dump)
  install(TARGETS velquist-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET velquist-lsp)
  install(TARGETS velquist-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# --- Editors -----------------------------------------------------------------
# Vim: the addon under share/vim/addons with its registry entry, as Debian's
# Vim policy has it (vim-addons install velquist enables it). Emacs: the
# modes under site-lisp, a start file that puts them on the load path, and
# the scripts through which emacsen-common byte-compiles them for each
# installed Emacs (the package's postinst and prerm call it).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/editors/vim/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vim/addons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vim/velquist.yaml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vim/registry)
install(FILES ${CMAKE_SOURCE_DIR}/editors/emacs/velquist-mode.el
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/emacs/site-lisp/velquist)
if(VELQUIST_EMACSEN_COMMON)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/emacs/50velquist.el DESTINATION /etc/emacs/site-start.d)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/emacs/install RENAME velquist
    DESTINATION lib/emacsen-common/packages/install)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/emacs/remove RENAME velquist
    DESTINATION lib/emacsen-common/packages/remove)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/emacs/compat RENAME velquist
    DESTINATION lib/emacsen-common/packages/compat)
endif()

# --- Bash completion ---------------------------------------------------------
# bash-completion loads the file named after the command when it is first
# completed.
install(FILES ${CMAKE_SOURCE_DIR}/completion/velquist.bash
  DESTINATION ${VELQUIST_BASH_COMPLETION_DIR} RENAME velquist)
if(TARGET velquist-dump)
  install(FILES ${CMAKE_SOURCE_DIR}/completion/velquist-dump.bash
    DESTINATION ${VELQUIST_BASH_COMPLETION_DIR} RENAME velquist-dump)
endif()

# --- Documentation -----------------------------------------------------------
# The README of the source tree speaks of its scripts, which are not
# installed: the installed programs get a README of their own, which names
# the installed places.
if(IS_ABSOLUTE "${VELQUIST_BASH_COMPLETION_DIR}")
  set(VELQUIST_FULL_COMPLETION_DIR "${VELQUIST_BASH_COMPLETION_DIR}")
else()
  set(VELQUIST_FULL_COMPLETION_DIR "${CMAKE_INSTALL_PREFIX}/${VELQUIST_BASH_COMPLETION_DIR}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.md.in ${CMAKE_BINARY_DIR}/packaging/README.md @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${VELQUIST_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs ${CMAKE_SOURCE_DIR}/examples
  DESTINATION ${VELQUIST_DOCDIR})

# The Debian changelog belongs to the package alone: it is installed by the
# component "debian", which `cmake --install` leaves out and the package takes.
string(TIMESTAMP velquist_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in
  ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${VELQUIST_GZIP} -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
          > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DESTINATION ${VELQUIST_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# --- The Debian package ------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velquist)
set(CPACK_PACKAGE_VENDOR "The Velquist developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELQUIST_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "files compiler of the Marlix mail editor")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# Every component in one package: the programs and docs, and the changelog.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_PACKAGE_NAME velquist)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELQUIST_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELQUIST_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: computed by dpkg-shlibdeps from the libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Emacs modes are compiled and removed by emacsen-common, from the
# maintainer scripts; the start file in /etc is a conffile.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "emacsen-common (>= 2.0.8)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
  ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
