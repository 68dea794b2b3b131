# Loads of the largest legal class from memory beside memchr over the same bytes.
add_executable(reader_bench ${CMAKE_CURRENT_LIST_DIR}/reader_bench.cpp)
target_link_libraries(reader_bench PRIVATE grading console platform_fake)
