# Start-up of brax on the largest legal class (50 students, 27 tests, 60 comments) to
# the main menu and out with Q, timed as whole processes in a pseudo-terminal beside a
# bare C program (libc alone) that draws one screen and ends on a key.
# Run: cmake --build build --target bench_brax
add_executable(bare_screen ${CMAKE_CURRENT_LIST_DIR}/bare_screen.c)
# As plain as a C program comes: -O2, the C library shared, none of the project's options.
set_target_properties(bare_screen PROPERTIES LINKER_LANGUAGE C)
target_compile_options(bare_screen PRIVATE -O2)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET brax AND Python3_Interpreter_FOUND)
  add_custom_target(bench_brax
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/brax_startup.py
            --brax $<TARGET_FILE:brax> --bare $<TARGET_FILE:bare_screen> --link ${BRAX_LINK}
    DEPENDS brax bare_screen
    USES_TERMINAL VERBATIM)
endif()
