# The libraries in layers, lowest first. A library links only libraries of lower layers, so no
# edge of the graph runs upward or sideways; configuring fails on one that does. A new library
# joins the layer its links allow.
set(VELTRA_LAYERS
  "veltra_support veltra_vst2 veltra_param_manifest"
  "veltra_platform veltra_sim veltra_resample"
  "veltra_model veltra_engine veltra_ul"
  "veltra_midi veltra_app_services veltra_view"
  "veltra_midi_ipc veltra_patch veltra_view_midi"
  "veltra_transfer veltra_instance"
  "veltra_app"
  "veltra_plugin veltra_vsthost veltra_app_standalone"
  "veltra6")

# The names a target links, privately or publicly, without their LINK_ONLY wrappers.
function(veltra_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  list(APPEND links ${interface})
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

function(veltra_check_layers)
  set(rank 0)
  foreach(layer IN LISTS VELTRA_LAYERS)
    separate_arguments(layer)
    foreach(lib IN LISTS layer)
      set(rank_${lib} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(errors "")
  foreach(layer IN LISTS VELTRA_LAYERS)
    separate_arguments(layer)
    foreach(lib IN LISTS layer)
      if(NOT TARGET ${lib})
        continue()
      endif()
      veltra_direct_links(${lib} links)
      foreach(dep IN LISTS links)
        if(DEFINED rank_${dep} AND NOT rank_${dep} LESS rank_${lib})
          string(APPEND errors "\n  ${lib} links ${dep}, which is not below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(errors)
    message(FATAL_ERROR "The library graph runs upward:${errors}")
  endif()
endfunction()
