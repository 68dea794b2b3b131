# Every key of the viewer, the statistics screen and the weights grid in the largest
# class (9999 students, 99 tests) beside the same key at 50 x 27, two copies of brax
# side by side in pseudo-terminals; and their peak memory.
# Run: cmake --build build --target bench_keys
find_package(Python3 COMPONENTS Interpreter)
if(TARGET brax AND Python3_Interpreter_FOUND)
  add_custom_target(bench_keys
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/keys_bench.py
            --brax $<TARGET_FILE:brax> --peak-rss $<TARGET_FILE:peak_rss>
    DEPENDS brax peak_rss
    USES_TERMINAL VERBATIM)
endif()
