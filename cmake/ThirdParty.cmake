# The third-party libraries, built as plain lists of the sources that scripts/setup fetched.

# third_party(NAME FOLDER INCLUDE subfolder... SOURCES file...)
function(third_party name folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "INCLUDE;SOURCES")
    list(TRANSFORM arg_INCLUDE PREPEND ${folder}/)
    list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${arg_SOURCES})
    target_include_directories(${name} SYSTEM PUBLIC ${arg_INCLUDE})
    target_compile_definitions(${name} PRIVATE NDEBUG)
    # Our callbacks may throw through the C libraries.
    target_compile_options(${name} PRIVATE -w -fexceptions)
endfunction()

set(sources ${KELVANE_CACHE}/sources)

third_party(pugixml ${sources}/pugixml INCLUDE src SOURCES src/pugixml.cpp)

third_party(lz4 ${sources}/lz4 INCLUDE lib SOURCES lib/lz4.c)

include(PatchClipper)
patch_clipper(${sources}/polyclipping/cpp ${PROJECT_BINARY_DIR}/polyclipping)
third_party(polyclipping ${PROJECT_BINARY_DIR}/polyclipping INCLUDE . SOURCES clipper.cpp)

third_party(tess2 ${sources}/libtess2 INCLUDE Include SOURCES
    Source/bucketalloc.c Source/dict.c Source/geom.c Source/mesh.c Source/priorityq.c
    Source/sweep.c Source/tess.c)

include(PatchZlib)
patch_zlib(${sources}/zlib ${PROJECT_BINARY_DIR}/zlib)
third_party(zlib ${sources}/zlib INCLUDE . SOURCES
    compress.c crc32.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
target_sources(zlib PRIVATE ${PROJECT_BINARY_DIR}/zlib/adler32.c ${PROJECT_BINARY_DIR}/zlib/deflate.c)
# The compressing half of zlib as released, under names of its own, for the test that ours writes the same bytes.
third_party(zlib_released ${sources}/zlib INCLUDE . SOURCES adler32.c crc32.c deflate.c trees.c zutil.c)
# Z_PREFIX renames everything but the table of messages, whose name starts with z_ already.
target_compile_definitions(zlib_released PRIVATE Z_PREFIX z_errmsg=z_released_errmsg)

third_party(png ${sources}/libpng INCLUDE . SOURCES
    png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
configure_file(${sources}/libpng/scripts/pnglibconf.h.prebuilt libpng/pnglibconf.h COPYONLY)
target_include_directories(png SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/libpng)
target_link_libraries(png PUBLIC zlib)

third_party(googletest /usr/src/googletest
    INCLUDE googletest googletest/include googlemock googlemock/include
    SOURCES googletest/src/gtest-all.cc googlemock/src/gmock-all.cc googlemock/src/gmock_main.cc)
target_compile_options(googletest PRIVATE -O1)
