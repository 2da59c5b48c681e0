# Compiler flags, ccache and sanitizers shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)

# Cold builds: each target's sources are compiled in batches (one translation unit per batch), so
# the shared headers and the templates they instantiate are compiled once per batch instead of once
# per file. A batch is small enough that two cores still have work to share within a library.
option(CORVANE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(CORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
if(CORVANE_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH_SIZE})
endif()

# mold links the test programs several times faster than ld.bfd; lld is the second choice.
find_program(CORVANE_MOLD mold)
find_program(CORVANE_LLD ld.lld)
if(CORVANE_MOLD)
    add_link_options(-fuse-ld=mold)
elseif(CORVANE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
# Line tables and function names are enough for stack traces and crash reports; full debug
# information (types and variables) doubles the objects and the precompiled headers every
# translation unit loads. CORVANE_DEBUG_INFO=2 gives it back for a debugging session.
set(CORVANE_DEBUG_INFO 1 CACHE STRING "Debug information level of the RelWithDebInfo build (-g<level>)")
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g${CORVANE_DEBUG_INFO}>)
# Keep debug information independent of the checkout folder, so that ccache hits across clones.
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=. -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(CORVANE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(CORVANE_SANITIZE STREQUAL "thread")
    # -O1 is the optimisation ThreadSanitizer is made for: races are still seen, and the build that
    # compiles the libraries a second time costs a sixth less than at -O2.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=thread)
elseif(CORVANE_SANITIZE STREQUAL "fuzzer")
    # The libFuzzer build (fuzz/): clang's coverage instrumentation with AddressSanitizer and
    # UndefinedBehaviorSanitizer, every finding fatal. Only the fuzz program links libFuzzer itself.
    # -O1 and line tables only keep the cold build short; a fuzz run stays fast enough.
    set(CORVANE_FUZZ_OPTIMIZATION -O1 CACHE STRING "Optimisation of the fuzz build")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CORVANE_SANITIZE=fuzzer needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all ${CORVANE_FUZZ_OPTIMIZATION})
    add_link_options(-fsanitize=address,undefined)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "CORVANE_SANITIZE must be empty, 'address', 'thread' or 'fuzzer'")
endif()
