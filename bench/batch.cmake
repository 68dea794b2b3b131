# brax's batch mode printing every report of the largest legal class, timed as whole
# processes beside `brax --version`. Run: cmake --build build --target bench_batch
find_package(Python3 COMPONENTS Interpreter)
if(TARGET brax AND Python3_Interpreter_FOUND)
  add_custom_target(bench_batch
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/batch_bench.py
            --brax $<TARGET_FILE:brax>
    DEPENDS brax
    USES_TERMINAL VERBATIM)
endif()
