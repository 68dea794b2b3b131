# The installer's patch of a 64 MB file beside a plain copy of the same file.
if(TARGET installer)
  add_executable(patch_bench ${CMAKE_CURRENT_LIST_DIR}/patch_bench.cpp)
  target_link_libraries(patch_bench PRIVATE installer platform_fake benchmark::benchmark)
endif()
