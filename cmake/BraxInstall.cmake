# cmake --install: the five programs in bin/, a manual page for each in man1 and the
# class file's page in man5, the examples, the README and docs/ (pictures included,
# so that the README's links work there too) in share/doc/brax/. The debug files stay
# in the build.
set(BRAX_INSTALLED_PROGRAMS brax brroster brcheck brinst brprint)
foreach(program ${BRAX_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

file(GLOB BRAX_MAN1 ${CMAKE_SOURCE_DIR}/man/*.1)
file(GLOB BRAX_MAN5 ${CMAKE_SOURCE_DIR}/man/*.5)
install(FILES ${BRAX_MAN1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${BRAX_MAN5} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

set(BRAX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brax)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${BRAX_DOC_DIR}/examples
        FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${BRAX_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${BRAX_DOC_DIR}/docs)

# One target for the five programs, so that one build command makes them in parallel
# (scripts/run-example).
add_custom_target(programs)
foreach(program ${BRAX_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    add_dependencies(programs ${program})
  endif()
endforeach()
