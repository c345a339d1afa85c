add_executable(sim_bench ${CMAKE_CURRENT_LIST_DIR}/sim_bench.cpp)
target_link_libraries(sim_bench PRIVATE veltra_sim benchmark::benchmark benchmark::benchmark_main)
