# Voice renderer: the cost of one voice sample and of eight voices.
add_executable(voice_bench ${CMAKE_CURRENT_LIST_DIR}/voice_bench.cpp)
target_link_libraries(voice_bench PRIVATE veltra_sim benchmark::benchmark)
