# The programs come in families of two; program_family() is the one place
# that names each program and the segment of each family's shared code.
# Everything else reads what it records:
#   - the target `programs`, which builds the six and nothing else;
#   - after program_family_record(), the variables BATCHSIX_PROGRAMS (the
#     programs in the order of the families) and BATCHSIX_FAMILIES (entries
#     FAMILY=SEGMENT), for the tests and the packages;
#   - programs.txt in the build tree, one program a line, for the scripts.
add_custom_target(programs)

# A family of two programs: a static library of their shared code and one
# executable per program, each built from <program>.cpp. SEGMENT is the
# number that the shared code's run-time error locations carry; the
# programs' own files are segment 0000.
function(program_family family)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SEGMENT" "SHARED;PROGRAMS")
  set_property(GLOBAL APPEND PROPERTY batchsix_programs ${ARG_PROGRAMS})
  set_property(GLOBAL APPEND PROPERTY batchsix_families "${family}=${ARG_SEGMENT}")
  add_library(${family} STATIC ${ARG_SHARED})
  target_compile_definitions(${family} PRIVATE RTL_UNIT_SEGMENT=${ARG_SEGMENT})
  target_include_directories(${family} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${family} PUBLIC rtl PRIVATE project_warnings program_code)
  foreach(program IN LISTS ARG_PROGRAMS)
    add_library(${program}_main OBJECT ${program}.cpp)
    target_link_libraries(${program}_main PRIVATE ${family} project_warnings program_code)
    add_executable(${program} $<TARGET_OBJECTS:${program}_main>)
    target_link_libraries(${program} PRIVATE ${family})
    add_dependencies(programs ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
    if(BATCHSIX_STATIC_PROGRAMS)
      target_link_options(${program} PRIVATE -static)
      add_executable(${program}_preload $<TARGET_OBJECTS:${program}_main>)
      target_link_libraries(${program}_preload PRIVATE ${family})
      set_target_properties(${program}_preload PROPERTIES
        OUTPUT_NAME ${program} RUNTIME_OUTPUT_DIRECTORY ${BATCHSIX_PRELOAD_PROGRAM_DIR})
    endif()
  endforeach()
endfunction()

# Called once all families are added: sets BATCHSIX_PROGRAMS and
# BATCHSIX_FAMILIES in the caller's scope and writes programs.txt (only
# when its content changes).
macro(program_family_record)
  get_property(BATCHSIX_PROGRAMS GLOBAL PROPERTY batchsix_programs)
  get_property(BATCHSIX_FAMILIES GLOBAL PROPERTY batchsix_families)
  list(JOIN BATCHSIX_PROGRAMS "\n" batchsix_program_lines)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.txt CONTENT "${batchsix_program_lines}\n" @ONLY)
endmacro()
