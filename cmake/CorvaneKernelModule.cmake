# Out-of-tree kernel modules, built with kbuild against one kernel build tree.
#
# The tree is CORVANE_KERNEL_DIR when set, else the running kernel's (/lib/modules/<release>/build)
# when its headers are installed, else the newest Debian headers under /usr/src. Kbuild writes its
# objects beside the sources, so each module is built in a copy of its sources in the build folder
# and the source tree stays clean.

set(CORVANE_KERNEL_DIR "" CACHE PATH "Kernel build tree that the kernel modules are built against")

function(corvane_find_kernel_dir out_dir out_release)
    set(dir "${CORVANE_KERNEL_DIR}")
    if(NOT dir)
        execute_process(COMMAND uname -r OUTPUT_VARIABLE running OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(EXISTS /lib/modules/${running}/build/Makefile)
            set(dir /lib/modules/${running}/build)
        else()
            file(GLOB candidates LIST_DIRECTORIES true /usr/src/linux-headers-*-amd64)
            if(candidates)
                list(SORT candidates COMPARE NATURAL)
                list(POP_BACK candidates dir)
            endif()
        endif()
    endif()
    set(release "")
    if(dir AND EXISTS ${dir}/include/generated/utsrelease.h)
        file(STRINGS ${dir}/include/generated/utsrelease.h line REGEX "UTS_RELEASE")
        string(REGEX REPLACE ".*\"(.*)\".*" "\\1" release "${line}")
    else()
        set(dir "")
    endif()
    set(${out_dir} "${dir}" PARENT_SCOPE)
    set(${out_release} "${release}" PARENT_SCOPE)
endfunction()

# corvane_kernel_module(<name> SOURCES <files relative to the current folder>)
# Builds <name>.ko in ${CMAKE_CURRENT_BINARY_DIR}/kbuild as part of the default build (target
# <name>_module). Sets <name>_KO to the module's path and CORVANE_KERNEL_RELEASE to the release it is
# built for, both empty when no kernel build tree is installed or CORVANE_BUILD_KERNEL_MODULES is off.
function(corvane_kernel_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    if(NOT CORVANE_BUILD_KERNEL_MODULES)
        set(${name}_KO "" PARENT_SCOPE)
        set(CORVANE_KERNEL_RELEASE "" PARENT_SCOPE)
        return()
    endif()
    corvane_find_kernel_dir(kernel_dir kernel_release)
    if(NOT kernel_dir)
        message(WARNING "No kernel build tree found: kernel module ${name} is not built")
        set(${name}_KO "" PARENT_SCOPE)
        set(CORVANE_KERNEL_RELEASE "" PARENT_SCOPE)
        return()
    endif()
    set(kbuild_dir ${CMAKE_CURRENT_BINARY_DIR}/kbuild)
    set(copies)
    set(inputs)
    foreach(source IN LISTS ARG_SOURCES)
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${source}
             ${kbuild_dir}/${source})
        list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endforeach()
    set(ko ${kbuild_dir}/${name}.ko)
    # Warnings fail the build. An outer make's job server does not reach through ninja.
    add_custom_command(OUTPUT ${ko}
        ${copies}
        COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
                make -s -C ${kernel_dir} M=${kbuild_dir} KCFLAGS=-Werror modules
        DEPENDS ${inputs}
        COMMENT "Building kernel module ${name} against ${kernel_dir}"
        VERBATIM)
    add_custom_target(${name}_module ALL DEPENDS ${ko})
    set(${name}_KO ${ko} PARENT_SCOPE)
    set(CORVANE_KERNEL_RELEASE ${kernel_release} PARENT_SCOPE)
endfunction()

# corvane_driver_host_library(<name> SOURCE_DIR <dir> [KERNEL_ONLY <files...>])
# The C sources of a driver in <dir> built for user space on the simulated kernel of the drivers'
# tests (target nerin_simulated_kernel, drivers/nerin_pcie/tests), for the driver's own tests.
# KERNEL_ONLY names sources that only the kernel can build (the glue to the network stack); the
# tests stand in for what they define. Outside sanitizer builds the driver's code runs under
# AddressSanitizer, so that a use after free or an overrun stops the test that makes it; whatever
# links the library links the sanitizer too.
function(corvane_driver_host_library name)
    cmake_parse_arguments(ARG "" "SOURCE_DIR" "KERNEL_ONLY" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.c)
    foreach(kernel_only IN LISTS ARG_KERNEL_ONLY)
        list(REMOVE_ITEM sources ${ARG_SOURCE_DIR}/${kernel_only})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${ARG_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC nerin_simulated_kernel)
    set_target_properties(${name} PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)
    if(NOT CORVANE_SANITIZE)
        target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
        target_link_options(${name} INTERFACE -fsanitize=address)
    endif()
    if(CORVANE_TESTS_ONLY_LABEL)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()
