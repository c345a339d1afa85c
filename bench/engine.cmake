# Render engine: throughput by stretch length, the workers' wake-and-wait, and
# a patch change in the middle of a render.
add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE veltra_engine benchmark::benchmark)
