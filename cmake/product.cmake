# The installed product: the six programs and the tools in bin/, the library
# and its headers, the CMake package through which another project finds the
# library, the README, and the packages that cpack makes of all of it.
#
# The package is "rtl" and its target rtl::rtl:
#
#   find_package(rtl 1.0 REQUIRED)
#   target_link_libraries(myprogram PRIVATE rtl::rtl)
#
# The programs come from program_family and the library's own rules are in
# rtl/CMakeLists.txt; the tools are installed here.
include(CMakePackageConfigHelpers)

# (The Windows build has no real6 tool yet.)
foreach(tool IN ITEMS real6 sortdepth)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

set(rtl_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/rtl)
install(EXPORT rtlTargets NAMESPACE rtl:: DESTINATION ${rtl_package_dir})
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
  DESTINATION ${rtl_package_dir})

# Packages: a .tar.gz and a .deb of a Linux build, a .zip of a Windows build.
# The version is the project's.
set(CPACK_PACKAGE_NAME batchsix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Six batch programs and their run-time library")
set(CPACK_PACKAGE_DESCRIPTION
  "Six small batch programs (pairline, pairring, peakcount, peakspan, rectrel,
rectarea), each of which reads input.txt in the current directory and writes
its answer to output.txt; the tools real6 and sortdepth; and the run-time
library rtl with its headers and CMake package, for more programs of the
same kind.")
set(CPACK_PACKAGE_CONTACT "batchsix developers")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
