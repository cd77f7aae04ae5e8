# The installed product: the six programs and the tools in bin/, their
# manual pages, the library and its headers, the CMake package through which
# another project finds the library, the README, the licence and the
# documents, and the packages that cpack makes of all of it.
#
# The package is "rtl" and its target rtl::rtl:
#
#   find_package(rtl 1.0 REQUIRED)
#   target_link_libraries(myprogram PRIVATE rtl::rtl)
#
# Every install rule belongs to one of two components: "programs" (the six
# programs, the tools, their manual pages and the documents a user reads)
# and "dev" (the library, its headers, its CMake package and the guide to
# writing programs on it). The .deb is made one package per component.
#
# The programs come from program_family and the library's own rules are in
# rtl/CMakeLists.txt (in the dev component as the default there); the tools
# are installed here.
include(CMakePackageConfigHelpers)

# The tools are linked the same way as the programs, statically in a
# release build, so that the programs' package needs no shared library.
foreach(tool IN ITEMS real6 sortdepth)
  if(TARGET ${tool})
    if(BATCHSIX_STATIC_PROGRAMS)
      target_link_options(${tool} PRIVATE -static)
    endif()
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  endif()
endforeach()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
# The licence beside the README, in a component of its own: a .deb carries
# it as its copyright file instead.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT programs
  FILES_MATCHING PATTERN "*.md" PATTERN "guide.md" EXCLUDE)
install(FILES docs/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT dev)

# Manual pages, compressed as a distribution ships them (gzip -9n: no name
# or time stamp in the file, so the same page gives the same bytes). The
# six programs share one page, pairline(1); the other five names are links
# to it. Windows has no manual pages.
# The authors' own address, the upstream contact of the copyright file; a
# packager's address is the Maintainer, which is the authors' by default.
set(batchsix_upstream_contact "batchsix authors <batchsix@example.org>")
set(BATCHSIX_PACKAGE_MAINTAINER "${batchsix_upstream_contact}" CACHE STRING
  "The Maintainer of the .deb packages and of their changelog: name <address>")
set(package_extras ${CMAKE_CURRENT_BINARY_DIR}/package)
if(NOT WIN32)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  file(MAKE_DIRECTORY ${package_extras}/man1)
  foreach(page IN ITEMS pairline real6 sortdepth)
    configure_file(man/${page}.1.in ${package_extras}/man1/${page}.1 @ONLY)
    execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${package_extras}/man1/${page}.1
      COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${package_extras}/man1/${page}.1.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  endforeach()
  set(linked_programs ${BATCHSIX_PROGRAMS})
  list(REMOVE_ITEM linked_programs pairline)
  foreach(program IN LISTS linked_programs)
    file(CREATE_LINK pairline.1.gz ${package_extras}/man1/${program}.1.gz SYMBOLIC)
    install(FILES ${package_extras}/man1/${program}.1.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  endforeach()

  # What a Debian package carries beside the files of the install: the
  # copyright in the machine-readable format and the changelog, in the
  # documentation folder of each package, and the lintian overrides, each
  # with the reason for it (cmake/debian/). They are components of their own,
  # out of a plain install, that cpack adds to the .deb of their group.
  string(TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  # The licence's text from "Permission" on, as the field's continuation
  # lines: each line indented by one blank, an empty line as " .".
  file(READ LICENSE licence_text)
  string(FIND "${licence_text}" "Permission" licence_start)
  string(SUBSTRING "${licence_text}" ${licence_start} -1 licence_text)
  string(STRIP "${licence_text}" licence_text)
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text "${licence_text}")
  foreach(package IN ITEMS batchsix batchsix-dev)
    set(package_dir ${package_extras}/${package})
    file(MAKE_DIRECTORY ${package_dir})
    file(WRITE ${package_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: batchsix
Upstream-Contact: ${batchsix_upstream_contact}

Files: *
Copyright: 2026 the batchsix authors
License: Expat
 ${licence_text}
")
    file(WRITE ${package_dir}/changelog.Debian
"${package} (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${BATCHSIX_PACKAGE_MAINTAINER}  ${package_date}
")
    execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${package_dir}/changelog.Debian
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${package_extras}/batchsix/copyright ${package_extras}/batchsix/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/batchsix COMPONENT programs-deb EXCLUDE_FROM_ALL)
  # The override of the static link only where the programs are static: in
  # a build that links them dynamically it would argue for what the package
  # does not do, and lintian would list it as unused.
  file(READ cmake/debian/batchsix.lintian-overrides programs_overrides)
  if(BATCHSIX_STATIC_PROGRAMS)
    file(READ cmake/debian/batchsix-static.lintian-overrides static_overrides)
    string(PREPEND programs_overrides "${static_overrides}")
  endif()
  file(WRITE ${package_extras}/batchsix/lintian-overrides "${programs_overrides}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    cmake/debian/batchsix.lintian-overrides cmake/debian/batchsix-static.lintian-overrides)
  install(FILES ${package_extras}/batchsix/lintian-overrides RENAME batchsix
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT programs-deb EXCLUDE_FROM_ALL)
  install(FILES ${package_extras}/batchsix-dev/copyright ${package_extras}/batchsix-dev/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/batchsix-dev COMPONENT dev-deb EXCLUDE_FROM_ALL)
  install(FILES cmake/debian/batchsix-dev.lintian-overrides RENAME batchsix-dev
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT dev-deb EXCLUDE_FROM_ALL)
endif()
# The licence and the README at the top level of the .tar.gz and the .zip,
# beside the folders of the install.
install(FILES LICENSE README.md DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

set(rtl_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/rtl)
install(EXPORT rtlTargets NAMESPACE rtl:: DESTINATION ${rtl_package_dir} COMPONENT dev)
configure_package_config_file(cmake/rtlConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/rtlConfig.cmake
  INSTALL_DESTINATION ${rtl_package_dir})
# A program written against one major version builds against every later
# release of it.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/rtlConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/rtlConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/rtlConfigVersion.cmake
  DESTINATION ${rtl_package_dir} COMPONENT dev)

# Packages: a .tar.gz and two .deb of a Linux build, a .zip of a Windows
# build. The version is the project's; the archives hold every component
# with the licence at their top, the .deb packages are "batchsix" (the
# programs and tools) and "batchsix-dev" (the library). Which components
# each generator takes is set in cmake/cpack-generators.cmake.
set(CPACK_PACKAGE_NAME batchsix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Six batch programs and their run-time library")
list(JOIN BATCHSIX_PROGRAMS ", " program_names)
set(CPACK_PACKAGE_DESCRIPTION
  "Six small batch programs (${program_names}), each of which reads input.txt
in the current directory and writes its answer to output.txt; the tools real6
and sortdepth; and the run-time library rtl with its headers and CMake
package, for more programs of the same kind.")
set(CPACK_PACKAGE_CONTACT "${BATCHSIX_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-generators.cmake)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Named for the target's word size; cpack's default would name a 64-bit
  # mingw build win32.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of the packages: 1 for each release of the project.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BATCHSIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME batchsix)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME batchsix-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "six batch programs on input.txt and output.txt, and their tools
The six programs pairline, pairring, peakcount, peakspan, rectrel and
rectarea each read input.txt in the current directory and write their
answer to output.txt: the pairs a greedy pass takes out of a line, the peak
of a list of time intervals and the periods it holds, and the relation and
common area of two rectangles. The tools real6 (the six-byte real
arithmetic of the programs) and sortdepth (inputs that drive the interval
sort to a chosen depth) come with them.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "run-time library of the six batch programs: headers and static library
The library rtl of the six batch programs of the batchsix package, for
programs of the same kind: the program frame and its run-time error report,
text files with 128-byte buffers, integers and six-byte reals in text,
short strings and six-byte real arithmetic. It holds the headers, the
static library librtl.a, the CMake package rtl and the guide to writing a
program on it.")
# Each .deb group takes its component of files and the Debian files of its
# documentation folder.
include(CPackComponent)
cpack_add_component_group(programs)
cpack_add_component_group(dev)
cpack_add_component(programs GROUP programs)
cpack_add_component(programs-deb GROUP programs)
cpack_add_component(dev GROUP dev)
cpack_add_component(dev-deb GROUP dev)
cpack_add_component(licence)
cpack_add_component(archive)
include(CPack)
