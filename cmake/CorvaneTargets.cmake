# Helpers that give every folder the same shape: one static library with a namespaced alias,
# one GoogleTest executable in its tests/ folder, benchmarks under bench/.

set(CORVANE_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Test code is compiled with -Og: it is a quarter cheaper to compile than -O2 and still quick to
# run. The libraries under test keep the build type's optimisation.
set(CORVANE_TEST_COMPILE_OPTIONS -Og)
# Test code carries no debug information in the plain build: line tables cost a fifth of each test
# translation unit's compile and triple its object. A failing check reports its own file and line,
# and stack traces keep the function names and the libraries' lines. The sanitizer builds keep
# them, for the test code's frames in their reports.
if(NOT CORVANE_SANITIZE)
    list(APPEND CORVANE_TEST_COMPILE_OPTIONS -g0)
endif()

# Three precompiled headers are shared by all targets: one for libraries (Qt Core, Boost, the
# standard library), one for tests (the same plus GoogleTest) and one for GUI tests. A target reuses
# one of them only when its compile flags match, so the owners link exactly what their users link.
# Qt Test and GoogleMock stay out of them: few tests use them, and every translation unit pays for
# loading a larger header. Qt Test's headers change with QT_GUI_LIB and QT_WIDGETS_LIB, so every
# test links Qt Gui (most test the object model, which needs it) and GUI tests also Qt Widgets.
function(corvane_setup_precompiled_headers)
    # What every target links, so that their compile definitions match the shared headers.
    add_library(corvane_common INTERFACE)
    target_link_libraries(corvane_common INTERFACE Qt5::Core Boost::headers Threads::Threads)
    add_library(corvane_pch_core STATIC ${CORVANE_PCH_DIR}/pch_dummy.cpp)
    target_link_libraries(corvane_pch_core PUBLIC corvane_common)
    target_precompile_headers(corvane_pch_core PRIVATE ${CORVANE_PCH_DIR}/core_pch.h)
    if(CORVANE_BUILD_TESTS)
        add_library(corvane_pch_test STATIC ${CORVANE_PCH_DIR}/pch_dummy.cpp)
        target_link_libraries(corvane_pch_test PUBLIC corvane_common Qt5::Gui Qt5::Test GTest::gtest GTest::gmock)
        target_precompile_headers(corvane_pch_test PRIVATE ${CORVANE_PCH_DIR}/test_pch.h)
        target_compile_options(corvane_pch_test PRIVATE ${CORVANE_TEST_COMPILE_OPTIONS})
        add_library(corvane_pch_test_gui STATIC ${CORVANE_PCH_DIR}/pch_dummy.cpp)
        target_link_libraries(corvane_pch_test_gui PUBLIC corvane_common Qt5::Widgets Qt5::Test GTest::gtest GTest::gmock)
        target_precompile_headers(corvane_pch_test_gui PRIVATE ${CORVANE_PCH_DIR}/test_pch.h)
        target_compile_options(corvane_pch_test_gui PRIVATE ${CORVANE_TEST_COMPILE_OPTIONS})
    endif()
endfunction()

# Runs moc for a target only when one of its sources, or the header beside a source, declares a
# Qt meta-object: every moc'd target compiles one more translation unit, and most have nothing for
# moc. (A file that gains its first Q_OBJECT needs cmake to run again, as a new file does.)
function(corvane_enable_moc_if_needed name)
    foreach(source IN LISTS ARGN)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set(candidates ${path})
        if(path MATCHES "\\.cpp$")
            string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
            list(APPEND candidates ${header})
        endif()
        foreach(candidate IN LISTS candidates)
            if(EXISTS ${candidate})
                file(STRINGS ${candidate} meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
                if(meta_objects)
                    set_target_properties(${name} PROPERTIES AUTOMOC ON)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

# corvane_library(<name> SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>] [NO_PCH])
# Headers are included as "<folder name>/<Header>.h": the parent of the folder is the include root.
function(corvane_library name)
    cmake_parse_arguments(ARG "NO_PCH" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    add_library(corvane::${name} ALIAS ${name})
    get_filename_component(include_root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC corvane_common ${ARG_PUBLIC})
    if(ARG_PRIVATE)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
    endif()
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    corvane_enable_moc_if_needed(${name} ${ARG_SOURCES})
    if(NOT ARG_NO_PCH)
        target_precompile_headers(${name} REUSE_FROM corvane_pch_core)
    endif()
    if(CORVANE_TESTS_ONLY_LABEL)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# corvane_tests(<name> SOURCES <files...> [DEPS <libs...>] [LABELS <labels...>] [GUI] [SERIAL <regex>]
#               [COSTS <regex> <s> [<regex> <s>...]] [LOCKS <regex> <resource> [...]] [TIMEOUT <s>]
#               [ONE_PROCESS_RUNS <0|1|2>] [ONE_PROCESS_COST <s>])
# GUI tests get a QApplication on the offscreen platform, the others a QCoreApplication. The cases
# whose names match the SERIAL regex run alone (they use what the machine has once, such as the
# panel network's interfaces in its own network namespace). COSTS gives cases whose names match
# their expected seconds, so that a run without the timings of an earlier one (a fresh build
# folder) starts them first instead of ending with them; CTest orders such a case by this figure
# in every run, and by its measured times only the cases without one. LOCKS names a resource that
# the matching cases hold while they run (CTest's RESOURCE_LOCK): no two cases of one resource
# overlap, across programs too. The label "tsan" marks concurrency tests that also run in the
# ThreadSanitizer build.
# Besides each case alone, the program runs every case in one process in a shuffled order, once
# per seed ("<name>.shuffled_seed_1", "_2"), so that a case that leaves state behind for the next
# fails where it does so: two seeds by default, ONE_PROCESS_RUNS 1 for a program whose one run
# takes long (the first seed only), 0 for none (say why where it is given). Such a run holds
# every resource that a case of the program locks and runs alone when any case does;
# ONE_PROCESS_COST gives its expected seconds, as COSTS does for cases. Not in the
# ThreadSanitizer build, whose run is of the concurrency cases alone.
function(corvane_tests name)
    if(NOT CORVANE_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "GUI" "TIMEOUT;SERIAL;ONE_PROCESS_RUNS;ONE_PROCESS_COST" "SOURCES;DEPS;LABELS;COSTS;LOCKS"
                          ${ARGN})
    if(CORVANE_TESTS_ONLY_LABEL AND NOT CORVANE_TESTS_ONLY_LABEL IN_LIST ARG_LABELS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE corvane::testing_gui)
        target_precompile_headers(${name} REUSE_FROM corvane_pch_test_gui)
    else()
        target_link_libraries(${name} PRIVATE corvane::testing)
        target_precompile_headers(${name} REUSE_FROM corvane_pch_test)
    endif()
    target_link_libraries(${name} PRIVATE corvane_common ${ARG_DEPS} Qt5::Gui GTest::gtest GTest::gmock Qt5::Test)
    target_compile_options(${name} PRIVATE ${CORVANE_TEST_COMPILE_OPTIONS})
    # Each test program links the libraries statically, with their debug information: compressed,
    # it takes half the space, and a build folder holds some 170 of them.
    target_link_options(${name} PRIVATE -Wl,--compress-debug-sections=zlib)
    corvane_enable_moc_if_needed(${name} ${ARG_SOURCES})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Tests run in their source folder, so data files beside them are found by relative paths;
    # what they write goes to temporary directories. (One environment entry only: the discovery
    # script splits list-valued properties.)
    set(properties TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    # Listing the tests of a large program on a busy machine can take longer than CTest's 5 s.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES ${properties})
    corvane_one_process_runs(${name})
    # The properties of single cases are set once CTest has the discovered names: the discovery's
    # include file, added to the folder's list just before this one, sets <name>_TESTS.
    if(ARG_SERIAL OR ARG_COSTS OR ARG_LOCKS)
        set(script "foreach(test IN LISTS ${name}_TESTS)\n    set(locks \"\")\n")
        if(ARG_SERIAL)
            string(APPEND script "    if(test MATCHES [==[${ARG_SERIAL}]==])\n"
                                 "        set_tests_properties(\"\${test}\" PROPERTIES RUN_SERIAL TRUE)\n"
                                 "    endif()\n")
        endif()
        foreach(option COSTS LOCKS)
            list(LENGTH ARG_${option} length)
            math(EXPR odd "${length} % 2")
            if(odd)
                message(FATAL_ERROR "corvane_tests(${name}): ${option} takes pairs of a regex and a value")
            endif()
        endforeach()
        while(ARG_COSTS)
            list(POP_FRONT ARG_COSTS pattern cost)
            string(APPEND script "    if(test MATCHES [==[${pattern}]==])\n"
                                 "        set_tests_properties(\"\${test}\" PROPERTIES COST ${cost})\n"
                                 "    endif()\n")
        endwhile()
        while(ARG_LOCKS)
            list(POP_FRONT ARG_LOCKS pattern resource)
            string(APPEND script "    if(test MATCHES [==[${pattern}]==])\n"
                                 "        list(APPEND locks ${resource})\n"
                                 "    endif()\n")
        endwhile()
        string(APPEND script "    if(locks)\n"
                             "        set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK \"\${locks}\")\n"
                             "    endif()\n"
                             "endforeach()\n")
        set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake")
        file(CONFIGURE OUTPUT ${file} CONTENT "${script}" @ONLY)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    endif()
endfunction()

# The runs of every case of the test program in one process (see corvane_tests), from the
# arguments parsed there.
macro(corvane_one_process_runs name)
    if(NOT DEFINED ARG_ONE_PROCESS_RUNS)
        set(ARG_ONE_PROCESS_RUNS 2)
    endif()
    if(CORVANE_TESTS_ONLY_LABEL)
        set(ARG_ONE_PROCESS_RUNS 0)
    endif()
    set(one_process_locks)
    set(pairs ${ARG_LOCKS})
    while(pairs)
        list(POP_FRONT pairs pattern resource)
        list(APPEND one_process_locks ${resource})
    endwhile()
    list(REMOVE_DUPLICATES one_process_locks)
    set(seeds)
    if(ARG_ONE_PROCESS_RUNS GREATER 0)
        foreach(seed RANGE 1 ${ARG_ONE_PROCESS_RUNS})
            list(APPEND seeds ${seed})
        endforeach()
    endif()
    foreach(seed IN LISTS seeds)
        set(run ${name}.shuffled_seed_${seed})
        add_test(NAME ${run} COMMAND ${name} --gtest_shuffle --gtest_random_seed=${seed}
            WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        # Every case's time-out would be too short for all of them together.
        math(EXPR one_process_timeout "${ARG_TIMEOUT} * 3")
        set_tests_properties(${run} PROPERTIES TIMEOUT ${one_process_timeout} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
        if(ARG_LABELS)
            set_tests_properties(${run} PROPERTIES LABELS "${ARG_LABELS}")
        endif()
        if(one_process_locks)
            set_tests_properties(${run} PROPERTIES RESOURCE_LOCK "${one_process_locks}")
        endif()
        if(ARG_SERIAL)
            set_tests_properties(${run} PROPERTIES RUN_SERIAL TRUE)
        endif()
        if(ARG_ONE_PROCESS_COST)
            set_tests_properties(${run} PROPERTIES COST ${ARG_ONE_PROCESS_COST})
        endif()
    endforeach()
endmacro()

# corvane_translation_resource(<variable> NAME <resource name> TS <file.ts>): compiles the
# translation with lrelease (one of the build's tools, qttools5-dev-tools) into a resource
# ":/translations/<file>.qm" of its own and sets the variable to the generated source, which a
# target lists among its sources.
function(corvane_translation_resource variable)
    cmake_parse_arguments(ARG "" "NAME;TS" "" ${ARGN})
    find_program(CORVANE_LRELEASE NAMES lrelease lrelease-qt5 HINTS /usr/lib/qt5/bin REQUIRED)
    get_filename_component(base ${ARG_TS} NAME_WE)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/${base}.qm)
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.qrc)
    set(qrc_cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${ARG_NAME}.cpp)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CORVANE_LRELEASE} -silent ${ARG_TS} -qm ${qm}
        DEPENDS ${ARG_TS})
    file(WRITE ${qrc} "<RCC><qresource prefix=\"/translations\"><file alias=\"${base}.qm\">${qm}</file></qresource></RCC>\n")
    add_custom_command(OUTPUT ${qrc_cpp}
        COMMAND Qt5::rcc -name ${ARG_NAME} ${qrc} -o ${qrc_cpp}
        DEPENDS ${qm} ${qrc})
    set_source_files_properties(${qrc_cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    set(${variable} ${qrc_cpp} PARENT_SCOPE)
endfunction()

# corvane_benchmark(<name> SOURCES <files...> [DEPS <libs...>]): a Google Benchmark program,
# run by `make bench`.
function(corvane_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE corvane_common ${ARG_DEPS} benchmark::benchmark)
    # What benchmarks share is included from the checkout: "bench/<folder>/<Header>.h" and the
    # tests' helpers, "testing/<Header>.h".
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    corvane_enable_moc_if_needed(${name} ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY CORVANE_BENCHMARKS ${name})
endfunction()

# corvane_bench_row(FIGURE <text> PROGRAM <program> BENCHMARK <name> [ANCHOR <benchmark>]
#                   [ANCHOR_PROGRAM <program>] [BUDGET "<value> ns|us|ms|s"] [MEASURE time|<counter>]
#                   [ANCHOR_MEASURE <counter>]):
# one row of the table `make bench` prints at the end (scripts/bench-report): a benchmark's figure
# beside its anchor's in the same run, or beside a constant budget (BUDGET, instead of an anchor,
# for figures bounded by a period or a time-out rather than compared with the same work done
# another way). The anchor program defaults to the same program, the measure to real time per
# iteration; the anchor's measure defaults to the figure's (ANCHOR_MEASURE names another counter,
# for two figures that one benchmark measures side by side). Benchmark names are as Google
# Benchmark reports them ("BM_X/real_time").
function(corvane_bench_row)
    cmake_parse_arguments(ARG "" "FIGURE;PROGRAM;BENCHMARK;ANCHOR;ANCHOR_PROGRAM;BUDGET;MEASURE;ANCHOR_MEASURE" "" ${ARGN})
    if(ARG_BUDGET)
        if(ARG_ANCHOR OR ARG_ANCHOR_PROGRAM)
            message(FATAL_ERROR "corvane_bench_row: \"${ARG_FIGURE}\" has both a budget and an anchor")
        endif()
        set(ARG_ANCHOR_PROGRAM budget)
        set(ARG_ANCHOR ${ARG_BUDGET})
    endif()
    if(NOT ARG_ANCHOR_PROGRAM)
        set(ARG_ANCHOR_PROGRAM ${ARG_PROGRAM})
    endif()
    if(NOT ARG_MEASURE)
        set(ARG_MEASURE time)
    endif()
    if(NOT ARG_ANCHOR_MEASURE)
        set(ARG_ANCHOR_MEASURE ${ARG_MEASURE})
    endif()
    set_property(GLOBAL APPEND PROPERTY CORVANE_BENCH_ROWS
        "${ARG_FIGURE}\t${ARG_PROGRAM}\t${ARG_BENCHMARK}\t${ARG_ANCHOR_PROGRAM}\t${ARG_ANCHOR}\t${ARG_MEASURE}\t${ARG_ANCHOR_MEASURE}")
endfunction()

# corvane_qt_core_only(<target>): stops the configuration when anything the target links, directly
# or through the libraries it links, is Qt Gui or Qt Widgets. For the libraries of the programs that
# must run without them (the crash monitor).
function(corvane_qt_core_only name)
    set(pending ${name})
    set(seen)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt5::(Gui|Widgets)$")
            message(FATAL_ERROR "${name} must link Qt Core only, but it reaches ${current} through: ${seen}")
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
        if(NOT links)
            continue()
        endif()
        foreach(link IN LISTS links)
            # Private links of a static library are passed on as $<LINK_ONLY:...>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
endfunction()
