# brprint: the interpreter and the PDF on 20 pages, then whole processes: a one-page job beside `cat`, and 200 pages.
if(TARGET print_pdf)
  add_executable(print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
  target_link_libraries(print_bench PRIVATE print_pdf benchmark::benchmark)
  target_include_directories(print_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/print)
  target_compile_definitions(print_bench PRIVATE BRAX_BIN_DIR="${BRAX_BIN_DIR}")
  add_dependencies(print_bench brprint)
endif()
