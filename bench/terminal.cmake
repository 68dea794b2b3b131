# The screen mirror: bytes sent to the terminal beside the least that could do it, on
# the real viewer's screens (recorded from the grading program on a fake platform).
if(TARGET brax_app)
  add_executable(terminal_bench ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
  target_link_libraries(terminal_bench PRIVATE brax_app grading reports console platform_fake platform_terminal benchmark::benchmark)
  target_compile_definitions(terminal_bench PRIVATE BRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
