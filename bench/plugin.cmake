# The whole plug-in rendering a dense performance through its effect record, as a real-time
# factor, at two engine rates, one and four instances, two block sizes.
add_executable(plugin_bench ${CMAKE_CURRENT_LIST_DIR}/plugin_bench.cpp)
target_link_libraries(plugin_bench PRIVATE veltra_plugin benchmark::benchmark)
target_compile_definitions(plugin_bench PRIVATE
  VELTRA_PLUGIN_DIR="$<TARGET_FILE_DIR:veltra6>" VELTRA_BENCH_TMP_DIR="${CMAKE_BINARY_DIR}/bench-tmp")
