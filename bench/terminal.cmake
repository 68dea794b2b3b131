# The screen mirror: bytes sent to the terminal beside the least that could do it.
add_executable(terminal_bench ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE platform_terminal benchmark::benchmark)
