# The class file reader's reading pass beside a plain memchr scan of the same bytes.
add_executable(reader_bench ${CMAKE_CURRENT_LIST_DIR}/reader_bench.cpp)
target_link_libraries(reader_bench PRIVATE grading console platform_fake benchmark::benchmark)
