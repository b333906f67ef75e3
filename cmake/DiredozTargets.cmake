# diredoz_add_library(NAME SOURCES ... DEPENDS ... PRIVATE_DEPENDS ...)
# Makes one library of the project: a shared library named diredoz-<NAME> (or diredoz for the
# system itself), an alias diredoz::<NAME>, and an entry in the exported target set.
# Every library hides its symbols; what its users may call is marked with the <NAME>_EXPORT
# macro of the generated header <diredoz/NAME/NAME_export.h> (<diredoz/diredoz_export.h>).
#
# Public headers: the headers under ifc/ are installed with one prefix per library,
# include/diredoz/<NAME>/ (include/diredoz/ for the system itself, whose ifc/ already holds model/
# and layout/), so that users write <diredoz/vxmodel/VxModel.h> or <diredoz/model/GxPin.h> and no
# generic folder name of ours can clash with one of theirs. Public headers include each other
# the same qualified way; inside the build those paths resolve through a staging folder of links,
# <build>/include/diredoz/..., made at configure time. Sources inside the repository may keep the
# short form ("VxModel.h", "model/GxPin.h").
# SOURCES lists every source under src/ by its path from the library's folder, as the tools,
# examples and benchmarks list theirs; a source under src/ that is not listed stops the
# configuration, so that none is left out unseen.
# diredoz_stage_public_headers(PREFIX DIR): makes <build>/include/<PREFIX> a link to DIR, so
# that qualified includes of DIR's headers resolve inside the build. For the system itself,
# whose prefix diredoz/ also holds the other libraries' folders, each entry of DIR is linked.
function(diredoz_stage_public_headers prefix dir)
    set(stage ${PROJECT_BINARY_DIR}/include)
    if(prefix STREQUAL "diredoz")
        file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
        set(links)
        foreach(entry IN LISTS entries)
            list(APPEND links ${stage}/diredoz/${entry} ${dir}/${entry})
        endforeach()
    else()
        set(links ${stage}/${prefix} ${dir})
    endif()
    file(MAKE_DIRECTORY ${stage}/diredoz)
    while(links)
        list(POP_FRONT links link target)
        file(REMOVE ${link})
        file(CREATE_LINK ${target} ${link} SYMBOLIC)
    endwhile()
endfunction()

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
    if(name STREQUAL "diredoz")
        set(prefix diredoz)
    else()
        set(prefix diredoz/${name})
    endif()
    diredoz_stage_public_headers(${prefix} ${CMAKE_CURRENT_SOURCE_DIR}/ifc)
    string(TOUPPER ${name} upper)
    generate_export_header(${name}
        BASE_NAME ${upper}
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${prefix}/${name}_export.h)
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/ifc>
        $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/export>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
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
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${prefix}
        FILES_MATCHING PATTERN "*.h")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/export/${prefix}/${name}_export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${prefix})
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
