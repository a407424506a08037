# kw_add_library(<name> SOURCES ... [DEPS ...])
# One static library per src/ folder; DEPS are public link dependencies.
function(kw_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kw_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [TIMEOUT s] [NEEDS_DISPLAY])
# Registers a QtTest executable with ctest. Tests run offscreen unless NEEDS_DISPLAY is given,
# in which case they use the X display that scripts/test.sh starts (and skip without one).
function(kw_add_test name)
    cmake_parse_arguments(ARG "NEEDS_DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kw_testsupport Qt5::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(env "KW_BUILD_DIR=${CMAKE_BINARY_DIR}" "KW_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ARG_ENV})
    if(NOT ARG_NEEDS_DISPLAY)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}")
endfunction()
