if(EXISTS "${CMAKE_SOURCE_DIR}/toolkit/text_out.h")
  add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
  target_link_libraries(model_bench PRIVATE veltra_model benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(model_bench PRIVATE
    VELTRA_MODEL_SCRIPT="${CMAKE_SOURCE_DIR}/qel/model/tests/data/every_kind.xml")
endif()
