# Drag controls, their key, wheel and tip bar operators, sliders and knobs.
target_sources(veltra_view PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/drag_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/knob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_value_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tip_bar_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_operator.cpp)
