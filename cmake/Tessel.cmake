# Helpers that every deliverable and test goes through.

# tessel_add_library(NAME <target> [STATIC|SHARED] SOURCES ... [DEPENDS ...])
function(tessel_add_library)
    cmake_parse_arguments(_arg "STATIC;SHARED" "NAME" "SOURCES;DEPENDS" ${ARGN})
    if(_arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tessel_add_library: unknown arguments ${_arg_UNPARSED_ARGUMENTS}")
    endif()
    set(kind STATIC)
    if(_arg_SHARED)
        set(kind SHARED)
    endif()
    add_library(${_arg_NAME} ${kind} ${_arg_SOURCES})
    target_include_directories(${_arg_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${_arg_NAME} PUBLIC ${_arg_DEPENDS})
endfunction()

# tessel_plugin_exports(<target>)
# A plug-in exports GetPluginComponent and nothing else. Its code is compiled with the
# default visibility, so that it reaches the shared kits' classes (their vtables and type
# information); the linker keeps everything but the entry point inside the plug-in.
function(tessel_plugin_exports target)
    set(map ${CMAKE_SOURCE_DIR}/cmake/plugin-exports.map)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# tessel_add_plugin(NAME <Name> SOURCES ... [DATA files...] [DEPENDS ...])
# Builds Plugins/lib<Name>.so and copies its data files to Plugins/<Name>Data/.
function(tessel_add_plugin)
    cmake_parse_arguments(_arg "" "NAME" "SOURCES;DATA;DEPENDS" ${ARGN})
    if(_arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tessel_add_plugin: unknown arguments ${_arg_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${_arg_NAME} MODULE ${_arg_SOURCES})
    target_link_libraries(${_arg_NAME} PRIVATE TesselInterface ${_arg_DEPENDS})
    set_target_properties(${_arg_NAME} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${TESSEL_BIN_DIR}/Plugins
        VISIBILITY_INLINES_HIDDEN ON)
    tessel_plugin_exports(${_arg_NAME})
    set_property(GLOBAL APPEND PROPERTY TESSEL_PLUGINS ${_arg_NAME})
    foreach(file IN LISTS _arg_DATA)
        get_filename_component(name ${file} NAME)
        configure_file(${file} ${TESSEL_BIN_DIR}/Plugins/${_arg_NAME}Data/${name} COPYONLY)
    endforeach()
endfunction()

# tessel_add_test(NAME <tst_x> SOURCES ... [DEPENDS ...] [XVFB] [TIMEOUT s])
# Each test runs with its own fresh config, data and home folders, offscreen.
function(tessel_add_test)
    cmake_parse_arguments(_arg "XVFB" "NAME;TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
    if(_arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tessel_add_test: unknown arguments ${_arg_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${_arg_NAME} ${_arg_SOURCES})
    target_link_libraries(${_arg_NAME} PRIVATE Qt5::Test ${_arg_DEPENDS})
    set_target_properties(${_arg_NAME} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(mode offscreen)
    if(_arg_XVFB)
        set(mode xvfb)
    endif()
    add_test(NAME ${_arg_NAME}
        COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${mode} $<TARGET_FILE:${_arg_NAME}>)
    set(timeout 300)
    if(_arg_TIMEOUT)
        set(timeout ${_arg_TIMEOUT})
    endif()
    set(environment "TESSEL_BIN_DIR=${TESSEL_BIN_DIR};TESSEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(TESSEL_SANITIZE)
        # Sanitized code with the slow unwinder (cmake/run-test.sh) runs up to ten times
        # slower, the program tests most; the wrapper collects the reports.
        math(EXPR timeout "${timeout} * 6")
        list(APPEND environment "TESSEL_SANITIZE=1")
    endif()
    set_tests_properties(${_arg_NAME} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()
