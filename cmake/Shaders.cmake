# `kvshaders`: the compiled shaders, as resources of whatever links it.

set(hlsl_sources ${PROJECT_SOURCE_DIR}/windows/kvnative/view/fx2/hlsl)
set(hlsl_build ${PROJECT_BINARY_DIR}/shaders)

# shader(ID FILE ENTRY PROFILE): the ids are those that shaders2.cpp loads.
macro(shader id file entry profile)
    list(APPEND hlsl_arguments ${file} ${entry} ${profile} ${hlsl_build}/${id}.cso)
    list(APPEND hlsl_outputs ${hlsl_build}/${id}.cso)
    string(APPEND hlsl_resources "${id} SHADER \"${hlsl_build}/${id}.cso\"\n")
endmacro()

shader(106 shadow.hlsl       shadowFilterPs            ps_4_0)
shader(107 shadow.hlsl       shadowFilterVs            vs_4_0)
shader(110 baseplate.hlsl    basePlatePs               ps_4_0)
shader(111 baseplate.hlsl    basePlateVs               vs_4_0)
shader(112 flat.hlsl         colorPs                   ps_4_0)
shader(113 flat.hlsl         linesVs                   vs_4_0)
shader(114 model.hlsl        modelPs                   ps_4_0)
shader(115 model.hlsl        modelVs                   vs_4_0)
shader(116 shadow.hlsl       shadowCasterPs            ps_4_0)
shader(117 shadow.hlsl       shadowCasterVs            vs_4_0)
shader(119 readstencil.hlsl  readStencilPs             ps_4_0)
shader(120 readstencil.hlsl  readMultisampledStencilPs ps_4_1)
shader(123 textured.hlsl     sideLabelsPs              ps_4_0)
shader(124 textured.hlsl     texturedVs                vs_4_0)
shader(128 supports.hlsl     supportsPs                ps_4_0)
shader(129 supports.hlsl     supportsVs                vs_4_0)
shader(130 normals.hlsl      normalsPs                 ps_4_0)
shader(131 normals.hlsl      normalsVs                 vs_4_0)
shader(132 readstencil.hlsl  readStencilVs             vs_4_0)
shader(133 textured.hlsl     gridPs                    ps_4_0)
shader(134 textured.hlsl     heightLabelsPs            ps_4_0)
shader(135 textured.hlsl     heightLabelsVs            vs_4_0)
shader(136 flat.hlsl         supportsFromBelowVs       vs_4_0)
shader(137 picktriangle.hlsl pickTriangleVs            vs_4_0)
shader(138 picktriangle.hlsl pickTrianglePs            ps_4_0)

file(CONFIGURE OUTPUT ${hlsl_build}/shaders.rc CONTENT ${hlsl_resources})

# A 64-bit program in both builds, since the compiler's libraries are; it must have those beside it.
set(hlsl_compiler ${hlsl_build}/compileshaders.exe)
set(hlsl_libraries ${KELVANE_CACHE}/tools/hlsl/d3dcompiler_47.dll ${KELVANE_CACHE}/tools/hlsl/wined3d.dll)
add_custom_command(OUTPUT ${hlsl_compiler}
    COMMAND ${CMAKE_COMMAND} -E copy ${hlsl_libraries} ${hlsl_build}
    COMMAND x86_64-w64-mingw32-g++-posix -std=c++20 -static -o ${hlsl_compiler}
            ${CMAKE_CURRENT_LIST_DIR}/compileshaders.cpp -ld3dcompiler_47
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/compileshaders.cpp ${hlsl_libraries}
    COMMENT "Building the shader compiler" VERBATIM)

kelvane_glob(hlsl_files ${hlsl_sources}/*)
add_custom_command(OUTPUT ${hlsl_outputs}
    COMMAND env WINEDLLOVERRIDES=d3dcompiler_47,wined3d=n ${KELVANE_WINE} 64 ${hlsl_compiler} ${hlsl_arguments}
    DEPENDS ${hlsl_compiler} ${hlsl_files}
    WORKING_DIRECTORY ${hlsl_sources}
    COMMENT "Compiling the shaders" VERBATIM)

add_library(kvshaders OBJECT ${hlsl_build}/shaders.rc)
set_source_files_properties(${hlsl_build}/shaders.rc PROPERTIES OBJECT_DEPENDS "${hlsl_outputs}")
