# Start-up of brax on the largest legal class (50 students, 27 tests, 60 comments) to
# the main menu and out with Q, timed as whole processes in a pseudo-terminal beside a
# program that only draws the backdrop and quits. Run: cmake --build build --target bench_brax
find_package(Python3 COMPONENTS Interpreter)
if(TARGET brax AND Python3_Interpreter_FOUND)
  if(TARGET backdrop_demo)
    set(brax_bench_baseline $<TARGET_FILE:backdrop_demo>)
    set(brax_bench_deps brax backdrop_demo)
  else()
    set(brax_bench_baseline "")
    set(brax_bench_deps brax)
  endif()
  add_custom_target(bench_brax
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/brax_startup.py
            --brax $<TARGET_FILE:brax> --baseline "${brax_bench_baseline}"
    DEPENDS ${brax_bench_deps}
    USES_TERMINAL VERBATIM)
endif()
