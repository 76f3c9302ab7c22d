# How everything is compiled. Our own targets also link `kelvane_options`.

option(KELVANE_SANITIZE "Build under AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KELVANE_FUZZ "Build the readers' fuzz targets alone, with Clang's libFuzzer" OFF)
if(KELVANE_FUZZ)
    set(KELVANE_SANITIZE ON)
endif()

if(DEFINED ENV{KELVANE_CACHE})
    set(default_cache $ENV{KELVANE_CACHE})
else()
    set(default_cache ${PROJECT_SOURCE_DIR}/.cache)
endif()
set(KELVANE_CACHE ${default_cache} CACHE PATH "The folder that scripts/setup fills")
if(NOT EXISTS ${KELVANE_CACHE}/sources)
    message(FATAL_ERROR "${KELVANE_CACHE} holds no third-party sources; run scripts/setup")
endif()

# Runs a Windows program: ${KELVANE_WINE} 64|32 PROGRAM [ARGS].
set(KELVANE_WINE env KELVANE_CACHE=${KELVANE_CACHE} ${PROJECT_SOURCE_DIR}/scripts/wine)
math(EXPR KELVANE_BITS "${CMAKE_SIZEOF_VOID_P} * 8")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Programs lie beside the DLL that they load.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_program(CCACHE ccache)
if(CCACHE)
    # Paths are hashed relative to the checkout, so that checkouts share their results.
    set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_DIR=${KELVANE_CACHE}/ccache
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
    # Response files would name the checkout.
    set(CMAKE_C_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
    set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
endif()

# Every build must round alike, or the 32-bit and the 64-bit DLL would print different layers.
add_compile_options(-O2 -ftree-vectorize -ffp-contract=off -fno-math-errno)

add_library(kelvane_options INTERFACE)
target_compile_options(kelvane_options INTERFACE
    -Wall -Wextra -Werror -Wno-missing-field-initializers
    # GCC 12 sees overlapping copies in std::string's operator+ where there are none.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(WIN32)
    if(KELVANE_BITS EQUAL 32)
        # Hosts and the thread pool align the stack to four bytes only.
        add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
    else()
        # GCC cannot align the Win64 stack for spilled AVX registers.
        add_compile_options(-Wa,-muse-unaligned-vector-move)
    endif()
    # With the runtimes folded in, the DLL imports system libraries only.
    add_link_options(-static LINKER:--strip-debug)
    target_compile_definitions(kelvane_options INTERFACE
        UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN WINVER=0x0601 _WIN32_WINNT=0x0601)
    target_link_libraries(kelvane_options INTERFACE
        d3d11 d3d9 dxgi dxguid dxva2 ntdll ole32 oleaut32 psapi shlwapi uuid)
endif()

if(KELVANE_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
    target_compile_options(kelvane_options INTERFACE ${sanitizers} -O1 -g1 -fno-omit-frame-pointer)
    target_compile_definitions(kelvane_options INTERFACE _GLIBCXX_ASSERTIONS)
    target_link_options(kelvane_options INTERFACE ${sanitizers} -fuse-ld=gold)
endif()

if(KELVANE_FUZZ)
    # Everything, the third-party readers too, reports the paths that an input takes.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kelvane_glob(VARIABLE PATTERN...): the matching files at any depth; a new one needs no edit here.
macro(kelvane_glob variable)
    file(GLOB_RECURSE ${variable} CONFIGURE_DEPENDS ${ARGN})
endmacro()
