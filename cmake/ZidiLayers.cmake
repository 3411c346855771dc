# Each layer (engine, framework, zidi) is seen by the code above it through an
# include root of its own, so that an include pointing up a layer finds no
# file and fails to build.
#
# The sources stay where they are: the root of a layer is a folder in the
# build tree holding one symbolic link named after the layer, to the layer's
# folder (<build>/include/engine/engine -> src/engine). Includes keep the form
# "engine/...", "framework/..." and "zidi/..."; a library sees its own root
# and, through what it links, the roots of the layers below it. The src folder
# itself is no include root, and a quoted include is first looked up beside
# the including file, where no layer folder lies (src/engine/core holds no
# zidi/ folder), so that lookup reaches no other layer either.

set(ZIDI_LAYER_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# The include root of `layer` (made when missing); its folder in OUT_VAR.
function(zidi_layer_include_root layer out_var)
  set(root ${ZIDI_LAYER_INCLUDE_ROOT}/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} RESULT failure SYMBOLIC)
  if(failure)
    message(FATAL_ERROR "Can not link the include root of ${layer} (${root}/${layer}): ${failure}")
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# Gives the library of `layer` its own include root, public, and nothing else
# of the source tree.
function(zidi_layer_library target layer)
  zidi_layer_include_root(${layer} root)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
