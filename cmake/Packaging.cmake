# Install rules and packages: the Debian package and the RPM (release preset), the portable
# Linux .tar.gz (portable preset, statically linked) and the Windows .zip (windows preset).
# tools/make-release builds them all.
#
# One place for each fact the packages carry: the version is project()'s; the release date is
# that of the newest entry of packaging/changelog, which also gives the RPM its %changelog; the
# manual pages in doc/ get both when they are built (.Dd and .Os), and the scripts in tools/
# the version (@PROJECT_VERSION@).

# What the packages hold. A new program is one more name here: its target (or its script in
# tools/) and its manual page doc/NAME.1.
set(KELMOR_PROGRAMS kelmor kelmor-prep)  # executables built here, in every package
set(KELMOR_SCRIPTS kelmor-plot)   # bash scripts in tools/, not in the Windows .zip
set(KELMOR_DOC_FILES README.md LICENSE)
set(KELMOR_EXAMPLE_FILES examples/spectrum.txt examples/bands.txt)
set(KELMOR_HOMEPAGE "https://halvane.org/kelmor")
set(KELMOR_MAINTAINER "Kelmor maintainers <${KELMOR_CONTACT_ADDRESS}>")
option(KELMOR_PORTABLE_ARCHIVE
       "Build for the portable .tar.gz (unpacked into /usr/local) rather than the .deb and .rpm" OFF)
if(KELMOR_PORTABLE_ARCHIVE)
  set(KELMOR_PACKAGE_PREFIX /usr/local)
else()
  set(KELMOR_PACKAGE_PREFIX /usr)
endif()

# The changelog, Debian's format: "kelmor (VERSION) ...", "  * item" (continued on lines
# indented by four spaces), " -- NAME <ADDRESS>  Fri, 11 Dec 2026 12:00:00 +0000". From it: the
# release date of the newest entry and the RPM's %changelog.
set(changelog_file ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file})
file(READ ${changelog_file} changelog)
string(REPLACE ";" "\\;" changelog "${changelog}")
string(REPLACE "\n" ";" changelog "${changelog}")
set(months January February March April May June July August September October November December)
set(rpm_changelog "")
set(KELMOR_RELEASE_DATE "")
foreach(line IN LISTS changelog)
  if(line MATCHES "^kelmor \\(([^)]+)\\)")
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_items "")
    if(KELMOR_RELEASE_DATE STREQUAL "" AND NOT entry_version STREQUAL PROJECT_VERSION)
      message(WARNING "packaging/changelog's newest entry is ${entry_version}, "
                      "the project's version ${PROJECT_VERSION}")
    endif()
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND entry_items "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND entry_items "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(signer ${CMAKE_MATCH_1})
    set(weekday ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    set(month ${CMAKE_MATCH_4})
    set(year ${CMAKE_MATCH_5})
    string(APPEND rpm_changelog
           "* ${weekday} ${month} ${day} ${year} ${signer} - ${entry_version}-1\n${entry_items}\n")
    if(KELMOR_RELEASE_DATE STREQUAL "")
      foreach(name IN LISTS months)
        string(SUBSTRING ${name} 0 3 short)
        if(short STREQUAL month)
          string(REGEX REPLACE "^0" "" day "${day}")
          set(KELMOR_RELEASE_DATE "${name} ${day}, ${year}")
        endif()
      endforeach()
    endif()
  endif()
endforeach()
if(KELMOR_RELEASE_DATE STREQUAL "")
  message(FATAL_ERROR "packaging/changelog: no entry with a trailer line ( -- NAME  DATE) found")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")

# The manual pages as installed: the release date, "Kelmor VERSION", and the folder the package
# puts the examples' folder in (for /usr/share/doc/kelmor). The pages in doc/ say ".Dd $Mdocdate$" (today, when read from the source tree)
# and ".Os Kelmor".
include(GNUInstallDirs)
function(kelmor_manual_page name output examples)
  set(source ${PROJECT_SOURCE_DIR}/doc/${name}.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} page)
  if(NOT page MATCHES "^\\.Dd [^\n]*\n" OR NOT page MATCHES "\n\\.Os Kelmor\n")
    message(FATAL_ERROR "doc/${name}.1 must start with .Dd and hold the line .Os Kelmor")
  endif()
  string(REGEX REPLACE "^\\.Dd [^\n]*" ".Dd ${KELMOR_RELEASE_DATE}" page "${page}")
  string(REPLACE "\n.Os Kelmor\n" "\n.Os Kelmor ${PROJECT_VERSION}\n" page "${page}")
  string(REPLACE "/usr/share/doc/kelmor" "${examples}" page "${page}")
  # Written only when it changed, so that nothing is rebuilt after every configure.
  file(WRITE ${output}.new "${page}")
  configure_file(${output}.new ${output} COPYONLY)
endfunction()

# The scripts with their version; tests run these copies.
foreach(script IN LISTS KELMOR_SCRIPTS)
  configure_file(${PROJECT_SOURCE_DIR}/tools/${script} ${PROJECT_BINARY_DIR}/${script} @ONLY)
endforeach()

if(WIN32)
  # The archive's top folder holds the programs, README.txt for Windows users, the licence,
  # the manual pages as text and the examples: text files with CR LF line ends, so that every
  # Windows editor shows them right.
  install(TARGETS ${KELMOR_PROGRAMS} RUNTIME DESTINATION .)
  function(kelmor_crlf text destination)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/crlf/${destination} "${text}")
    get_filename_component(folder ${destination} DIRECTORY)
    install(FILES ${PROJECT_BINARY_DIR}/crlf/${destination} DESTINATION ./${folder})
  endfunction()
  foreach(pair IN ITEMS packaging/README.txt:README.txt LICENSE:LICENSE.txt
                        examples/spectrum.txt:examples/spectrum.txt
                        examples/bands.txt:examples/bands.txt)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 destination)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    file(READ ${PROJECT_SOURCE_DIR}/${source} text)
    if(source STREQUAL "packaging/README.txt")
      string(CONFIGURE "${text}" text @ONLY)
    endif()
    kelmor_crlf("${text}" ${destination})
  endforeach()
  # The manual pages rendered to plain text (mandoc, without the overstrikes of bold and
  # underline). tools/make-release does not build the archive without them.
  find_program(KELMOR_MANDOC mandoc)
  if(NOT KELMOR_MANDOC)
    message(WARNING "mandoc is not installed (Debian: mandoc): the Windows archive gets no manual")
    set(text_manuals "")
  else()
    set(text_manuals ${KELMOR_PROGRAMS})
  endif()
  string(ASCII 8 backspace)
  foreach(name IN LISTS text_manuals)
    kelmor_manual_page(${name} ${PROJECT_BINARY_DIR}/man/${name}.1 .)
    execute_process(COMMAND ${KELMOR_MANDOC} -T ascii -O width=78 ${PROJECT_BINARY_DIR}/man/${name}.1
                    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE ".${backspace}" "" text "${text}")
    kelmor_crlf("${text}" ${name}.txt)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kelmor-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  # Compressed as Debian policy asks: best compression, no name or time stamp inside.
  function(kelmor_gzip source output)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${GZIP_EXECUTABLE} -9n -c ${source} > ${output}
                       DEPENDS ${source} VERBATIM)
  endfunction()
  set(pages "")
  foreach(name IN LISTS KELMOR_PROGRAMS KELMOR_SCRIPTS)
    kelmor_manual_page(${name} ${PROJECT_BINARY_DIR}/man/${name}.1
                       ${KELMOR_PACKAGE_PREFIX}/${CMAKE_INSTALL_DOCDIR})
    kelmor_gzip(${PROJECT_BINARY_DIR}/man/${name}.1 ${PROJECT_BINARY_DIR}/man/${name}.1.gz)
    list(APPEND pages ${PROJECT_BINARY_DIR}/man/${name}.1.gz)
  endforeach()
  kelmor_gzip(${changelog_file} ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_target(kelmor_docs ALL DEPENDS ${pages} ${PROJECT_BINARY_DIR}/changelog.gz)

  install(TARGETS ${KELMOR_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The scripts need bash and gnuplot, which the packages suggest.
  foreach(script IN LISTS KELMOR_SCRIPTS)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/${script} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The copyright file names the contact address set in CMakeLists.txt.
  configure_file(packaging/copyright ${PROJECT_BINARY_DIR}/copyright @ONLY)
  install(FILES ${KELMOR_DOC_FILES} ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${KELMOR_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # Reproducible: CPack dates every member of the .deb and the .tar.gz (and the .tar.gz's
  # gzip header) SOURCE_DATE_EPOCH when it is set, as tools/make-release does; the compressed
  # manual pages and changelog carry no time of their own (gzip -n).
  set(CPACK_STRIP_FILES ON)
  if(KELMOR_PORTABLE_ARCHIVE)
    # Unpacked into /usr/local as INSTALL says, from the archive's top folder.
    configure_file(packaging/INSTALL ${PROJECT_BINARY_DIR}/INSTALL @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/INSTALL DESTINATION .)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_PACKAGE_FILE_NAME kelmor-${PROJECT_VERSION}-linux-x86_64)
  else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1 (>= 3.0)")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnuplot-nox | gnuplot")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
    set(CPACK_RPM_PACKAGE_LICENSE MIT)
    set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
    set(CPACK_RPM_PACKAGE_SUGGESTS gnuplot)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake)
    set(CPACK_RPM_PACKAGE_URL "${KELMOR_HOMEPAGE}")
    set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
    set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DOCDIR}/LICENSE")
    set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none")
    # The RPM owns its files only, not the system folders they go into.
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/man /usr/share/man/man1 /usr/share/doc)
  endif()
endif()

set(CPACK_PACKAGE_NAME kelmor)
set(CPACK_PACKAGE_VENDOR "Halvane")
set(CPACK_PACKAGE_CONTACT "${KELMOR_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KELMOR_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert a narrowband spectrum to octave or one-third-octave bands")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kelmor converts a narrowband Fourier spectrum (frequency and amplitude pairs,\n"
    "peak or RMS) into an octave or one-third-octave band spectrum of band RMS\n"
    "levels.")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
