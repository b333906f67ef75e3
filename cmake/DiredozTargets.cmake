# diredoz_add_library(NAME SOURCES ... DEPENDS ... PRIVATE_DEPENDS ...)
# Makes one library of the project: a shared library named diredoz-<NAME> (or diredoz for the
# system itself), an alias diredoz::<NAME>, public headers under ifc/ installed to
# include/diredoz/<NAME>, and an entry in the exported target set.
# Every library hides its symbols; what its users may call is marked with the <NAME>_EXPORT
# macro of the generated header <NAME>/<NAME>_export.h.
# SOURCES lists every source under src/ by its path from the library's folder, as the tools,
# examples and benchmarks list theirs; a source under src/ that is not listed stops the
# configuration, so that none is left out unseen.
function(diredoz_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    file(GLOB_RECURSE present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    foreach(source IN LISTS present)
        if(NOT source IN_LIST ARG_SOURCES)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${source} is not in the SOURCES "
                                "of library ${name}")
        endif()
    endforeach()
    add_library(${name} SHARED ${ARG_SOURCES})
    add_library(diredoz::${name} ALIAS ${name})
    if(name STREQUAL "diredoz")
        set_target_properties(${name} PROPERTIES OUTPUT_NAME diredoz)
    else()
        set_target_properties(${name} PROPERTIES OUTPUT_NAME diredoz-${name})
    endif()
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        EXPORT_NAME ${name}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    string(TOUPPER ${name} upper)
    generate_export_header(${name}
        BASE_NAME ${upper}
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${name}/${name}_export.h)
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/ifc>
        $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/export>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/diredoz>)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_compile_features(${name} PUBLIC cxx_std_17)
    if(ARG_DEPENDS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    endif()
    if(ARG_PRIVATE_DEPENDS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPENDS})
    endif()
    install(TARGETS ${name} EXPORT DiredozTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ifc/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/diredoz
        FILES_MATCHING PATTERN "*.h")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/export/${name}/${name}_export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/diredoz/${name})
endfunction()

# diredoz_add_test(NAME [PREFIX P] SOURCES ... DEPENDS ...): one GoogleTest executable whose
# tests ctest discovers under the name prefix P. Property tests run 300 cases each.
function(diredoz_add_test name)
    cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_PREFIX}"
        PROPERTIES ENVIRONMENT "RC_PARAMS=max_success=300")
endfunction()
