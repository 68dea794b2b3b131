# brax_folder_library(NAME LIBS...): the folder's one library, made of every .cpp file
# in it except main.cpp, so that pieces of work that add files never edit one list.
function(brax_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# brax_add_program(NAME [TOOL] [TEST] SOURCES... LIBS libs...)
#
# Builds one of the suite's programs into bin/. The configuration block must lie in
# the second half of any executable larger than 32768 bytes, and the package holds
# stripped programs, so the debug information and symbols move to
# bin/.debug/NAME.debug (gdb looks there through the debug link) and the executable
# itself keeps only code and data. The debug file is no program: it is not executable
# and is never installed.
#
# A program is installed (BRAX_INSTALLED_PROGRAMS) unless it is marked TEST, a program
# that only the tests start (BRAX_TEST_PROGRAMS). A TOOL is a host tool (brprint): it has no configuration
# block, so it is not among BRAX_PROGRAMS, the programs whose block the tests check.
set_property(GLOBAL PROPERTY BRAX_PROGRAMS "")
set_property(GLOBAL PROPERTY BRAX_INSTALLED_PROGRAMS "")
set_property(GLOBAL PROPERTY BRAX_TEST_PROGRAMS "")
include(${CMAKE_CURRENT_LIST_DIR}/BraxLink.cmake)

function(brax_add_program name)
  cmake_parse_arguments(P "TOOL;TEST" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BRAX_BIN_DIR})
  brax_link_program(${name})
  find_program(BRAX_OBJCOPY NAMES objcopy REQUIRED)
  set(debug ${BRAX_BIN_DIR}/.debug/${name}.debug)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRAX_BIN_DIR}/.debug
    COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE:${name}>.debug
    COMMAND ${BRAX_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> ${debug}
    COMMAND chmod a-x ${debug}
    COMMAND ${BRAX_OBJCOPY} --strip-all --remove-section=.comment --add-gnu-debuglink=${debug}
            $<TARGET_FILE:${name}>
    VERBATIM)
  if(NOT P_TOOL)
    set_property(GLOBAL APPEND PROPERTY BRAX_PROGRAMS ${name})
  endif()
  if(P_TEST)
    set_property(GLOBAL APPEND PROPERTY BRAX_TEST_PROGRAMS ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY BRAX_INSTALLED_PROGRAMS ${name})
  endif()
endfunction()
