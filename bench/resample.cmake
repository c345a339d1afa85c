# Sample-rate converter: cost per output frame of every converting row.
add_executable(resample_bench ${CMAKE_CURRENT_LIST_DIR}/resample_bench.cpp)
target_link_libraries(resample_bench PRIVATE veltra_resample benchmark::benchmark)
