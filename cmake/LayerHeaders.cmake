# A layer's headers are included as "<folder>/Name.h", and only by the targets that
# link the layer: each layer's include directory holds nothing but a link to the
# layer's own folder, so an include of a layer that is not linked (one above, or a
# feature beside) fails to compile.
function(quorvel_layer_headers target folder)
  get_filename_component(name "${folder}" NAME)
  set(root "${PROJECT_BINARY_DIR}/layer-headers/${target}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${folder}" "${root}/${name}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
