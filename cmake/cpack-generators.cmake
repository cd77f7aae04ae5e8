# Read by cpack once for each generator: the archives (.tar.gz, .zip) hold
# every file of the install in one tree, with the licence at the top; each
# .deb holds one group, its files and the copyright and changelog of its
# documentation folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL programs programs-deb dev dev-deb)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  # Each package's summary is the first line of its own description.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
else()
  set(CPACK_COMPONENTS_ALL programs licence dev archive)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
