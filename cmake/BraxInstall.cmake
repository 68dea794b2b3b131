# cmake --install: every program of the suite (brax_add_program, but for the tests' own)
# in bin/, the manual pages compressed in man1 and man5, and in share/doc/brax/ the
# examples, the README and docs/ (pictures included, so that the README's links work
# there too), the copyright file and the changelog. The debug files stay in the build.
get_property(BRAX_INSTALLED_PROGRAMS GLOBAL PROPERTY BRAX_INSTALLED_PROGRAMS)
install(TARGETS ${BRAX_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# One target for what the install holds, so that one build command makes it in
# parallel (scripts/run-example, and cpack below).
add_custom_target(programs)
add_dependencies(programs ${BRAX_INSTALLED_PROGRAMS})

# brax_install_gzipped(FILE DESTINATION): FILE compressed as Debian's policy asks
# (gzip -9n: the best compression, and no name or time stamp, so that the same page
# gives the same bytes), made by the programs target and installed as FILE.gz.
find_program(BRAX_GZIP gzip REQUIRED)
set(BRAX_GZIPPED "")
function(brax_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/gzipped/${destination}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped/${destination}
    COMMAND ${BRAX_GZIP} -9n -c ${file} > ${out}
    DEPENDS ${file} VERBATIM)
  install(FILES ${out} DESTINATION ${destination})
  set(BRAX_GZIPPED ${BRAX_GZIPPED} ${out} PARENT_SCOPE)
endfunction()

file(GLOB BRAX_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.[1-9])
foreach(page ${BRAX_MAN_PAGES})
  string(REGEX MATCH "[1-9]$" section ${page})
  brax_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

set(BRAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brax)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${BRAX_DOC_DIR}/examples
        FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${BRAX_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${BRAX_DOC_DIR}/docs)

# Who answers for the package: the Maintainer of the .deb and the signature of the
# changelog's entries. The default names the project; a distributor sets their own.
# The host is in .invalid, the top-level name kept for addresses that must never reach
# anyone: the address is well formed (Debian's checker reads it), and no stranger's
# mailbox receives what is meant for the project.
set(BRAX_MAINTAINER "BRAX developers <brax@brax.invalid>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")

# The copyright file in Debian's machine-readable form, and the changelog in Debian's
# format, its entries' signature being the maintainer's. Its newest entry is this
# version's, so that a new version cannot be packaged without one.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${BRAX_DOC_DIR})
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^brax \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog.in: the newest entry is not version "
                      "${PROJECT_VERSION}: ${newest}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
brax_install_gzipped(${CMAKE_BINARY_DIR}/debian/changelog ${BRAX_DOC_DIR})

add_custom_target(compressed_files ALL DEPENDS ${BRAX_GZIPPED})
add_dependencies(programs compressed_files)
