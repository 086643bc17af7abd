# Shared functions for the Tallyquill build.

set(TQ_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
    $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)

# tq_set_warnings(target): the project's warning level on one of our own targets.
function(tq_set_warnings target)
    target_compile_options(${target} PRIVATE ${TQ_WARNING_FLAGS})
    if(TQ_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# tq_add_test(name SOURCES a.cpp b.cpp [LIBS x y] [GUI])
# A GoogleTest executable linked with the core library and the test support
# library, registered with ctest one case at a time. Tests run with a private
# settings location and the offscreen platform.
function(tq_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tq_set_warnings(${name})
    target_link_libraries(${name} PRIVATE tq-test-support tallyquill-core GTest::gtest GTest::gmock ${ARG_LIBS})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tq_add_app_test(name SOURCES a.cpp [LIBS x])
# A widget test: like tq_add_test, with the application library and a
# QApplication on the offscreen platform (its main turns QtWebEngine's
# sandbox and GPU off).
function(tq_add_app_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tq_set_warnings(${name})
    target_link_libraries(${name} PRIVATE tq-app-test-support tallyquill-app GTest::gtest GTest::gmock ${ARG_LIBS})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tq_add_fuzzer(name SOURCES a.cpp [CORPUS dir])
# A libFuzzer target, built only with TQ_FUZZ. ./dev fuzz runs every target
# listed in the generated fuzzers.txt with a copy of its seed corpus (a folder
# under tests/data, given relative to the source tree).
function(tq_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(NOT TQ_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE tallyquill-core ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY TQ_FUZZERS "${name}|$<TARGET_FILE:${name}>|${ARG_CORPUS}")
endfunction()

# tq_add_benchmark(name SOURCES a.cpp [LIBS x])
function(tq_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tq_set_warnings(${name})
    target_link_libraries(${name} PRIVATE tallyquill-core benchmark::benchmark ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
    set_property(GLOBAL APPEND PROPERTY TQ_BENCHMARKS ${name})
endfunction()

# Fails the configuration when a target links QtWidgets, directly or through
# one of its own link libraries.
function(tq_assert_no_widgets target)
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
        endif()
        if(current MATCHES "^Qt6?::(Widgets|WebEngineWidgets|SvgWidgets)$")
            message(FATAL_ERROR "${target} must not link QtWidgets (found ${current})")
        endif()
        get_target_property(type ${current} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(libs ${current} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(libs ${current} LINK_LIBRARIES)
            get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
            if(ilibs)
                list(APPEND libs ${ilibs})
            endif()
        endif()
        if(libs)
            foreach(lib IN LISTS libs)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
                if(lib MATCHES "Widgets")
                    message(FATAL_ERROR "${target} must not link QtWidgets (found ${lib} through ${current})")
                endif()
                list(APPEND pending ${lib})
            endforeach()
        endif()
    endwhile()
endfunction()

# Writes fuzzers.txt (one "target|executable|corpus folder" per line) for ./dev.
function(tq_write_fuzzer_list)
    get_property(fuzzers GLOBAL PROPERTY TQ_FUZZERS)
    list(JOIN fuzzers "\n" content)
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzzers.txt" CONTENT "${content}\n")
endfunction()

# Writes benchmarks.txt (one executable per line) for ./dev bench.
function(tq_write_benchmark_list)
    get_property(benches GLOBAL PROPERTY TQ_BENCHMARKS)
    set(lines "")
    foreach(b IN LISTS benches)
        list(APPEND lines "$<TARGET_FILE:${b}>")
    endforeach()
    list(JOIN lines "\n" content)
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/benchmarks.txt" CONTENT "${content}\n")
endfunction()
