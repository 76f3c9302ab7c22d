# `kvshaders`: the compiled shaders, as resources of whatever links it.

add_library(kvshaders INTERFACE)
