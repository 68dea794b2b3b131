# brax's batch mode printing every report of the largest class of the 1990 limits,
# timed as whole processes beside `brax --version`; and each report of the largest
# class beside wc and cat, with its peak memory.
# Run: cmake --build build --target bench_batch
find_package(Python3 COMPONENTS Interpreter)
if(TARGET brax AND Python3_Interpreter_FOUND)
  add_custom_target(bench_batch
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/batch_bench.py
            --brax $<TARGET_FILE:brax> --peak-rss $<TARGET_FILE:peak_rss>
    DEPENDS brax peak_rss
    USES_TERMINAL VERBATIM)
endif()
