# Settings shared by every target of the project.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 POCO_STATIC)
add_compile_options(-Wall -Wno-unknown-pragmas -Wno-missing-braces)
# Line tables and function names are what a crash dump's stack needs from the symbols kept
# under "symbols"; full debug information (-g) cost a third of every compile.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(VX_TARGET_32BIT ON)
    # Poco's bundled expat declares one callback stdcall where it is defined cdecl.
    add_link_options(-Wl,--enable-stdcall-fixup)
    # SSE2 floating point instead of x87: every processor that runs the Windows versions we
    # target has SSE2, and x87 code is many times slower where i686 runs under emulation.
    # GCC realigns the stack in MinGW functions that need it, so callbacks entered with
    # 4-byte alignment stay safe.
    add_compile_options(-msse2 -mfpmath=sse)
endif()

# Unity builds: a target's files compile in batches of 16, one compiler run a batch, so the
# headers and templates they share are compiled once a batch. Names local to a file (in an
# unnamed namespace) must therefore differ from those of the target's other files.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# Test files that bring in a test kit with a using-directive compile with the files of the
# same kit only: the kits name their helpers alike (Framework, Skin, AddPanel), and two kits
# in one unity file would make those names ambiguous.
#   vx_unity_groups(<target> "<group>:<file stem> <file stem>..." ...)
function(vx_unity_groups target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    foreach(group IN LISTS ARGN)
        string(REPLACE ":" ";" group "${group}")
        list(GET group 0 name)
        list(GET group 1 stems)
        string(REPLACE " " ";" stems "${stems}")
        list(TRANSFORM stems APPEND ".cpp")
        set_source_files_properties(${stems} PROPERTIES UNITY_GROUP ${name})
    endforeach()
endfunction()

# Precompiled headers: most of a file's compile time went to parsing the Windows, GDI+, C++
# library and test headers it includes. A set is precompiled once, by the first target that
# asks for it, and the others reuse that file: their compile options are the same (tests have
# their own sets, as they compile at another level), and their own definitions are not ones
# these headers read. winsock2.h comes first, as it must before windows.h.
set(VX_PCH_SYSTEM <winsock2.h> <windows.h> <gdiplus.h> <algorithm> <cstdint> <cstdio> <cstring>
    <cwchar> <functional> <map> <memory> <mutex> <string> <vector>)
# The framework's own base adds the MFC-compatible layer and the XML parser.
set(VX_PCH_FRAMEWORK ${VX_PCH_SYSTEM} <afxwin.h> <pugixml.hpp>)
set(VX_PCH_SYSTEM_TESTS ${VX_PCH_SYSTEM} <gtest/gtest.h>)
set(VX_PCH_FRAMEWORK_TESTS ${VX_PCH_FRAMEWORK} <gtest/gtest.h>)

function(vx_precompile target set)  # set: SYSTEM, FRAMEWORK, SYSTEM_TESTS or FRAMEWORK_TESTS
    get_property(owner GLOBAL PROPERTY VX_PCH_OWNER_${set})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${VX_PCH_${set}})
        set_property(GLOBAL PROPERTY VX_PCH_OWNER_${set} ${target})
    endif()
endfunction()

# Under user-mode emulation a 32-bit test program runs several times slower than natively;
# it gets the time for that, so a slow machine reports a failure, not a time-out.
if(VX_TARGET_32BIT)
    set(VX_TEST_TIMEOUT 2400 CACHE STRING "Seconds one test program may run")
else()
    set(VX_TEST_TIMEOUT 900 CACHE STRING "Seconds one test program may run")
endif()

# Copies the DLLs a program links against (the stand-in libraries) next to it, so it runs
# from its build folder.
function(vx_copy_runtime_dlls name)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DDLLS=$<TARGET_RUNTIME_DLLS:${name}>" "-DDEST=$<TARGET_FILE_DIR:${name}>"
                -P ${PROJECT_SOURCE_DIR}/cmake/CopyRuntimeDlls.cmake
        VERBATIM)
endfunction()

# Copies the file of `target` into `subfolder` ("" for none) of the folder of program `name`,
# again whenever that file changes. A step after the program's link would run only when the
# program relinks, and a change to the DLL alone would leave the old copy beside it. With
# STRIP the copy loses its debug information (as the delivered program folder's files do).
function(vx_copy_beside name target subfolder)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/${target}.copied)
    set(strip)
    if("STRIP" IN_LIST ARGN)
        set(strip COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DOBJDUMP=${CMAKE_OBJDUMP}
                  -DFILES=$<TARGET_FILE_DIR:${name}>/${subfolder}/$<TARGET_FILE_NAME:${target}>
                  -DSYMBOLS=${CMAKE_BINARY_DIR}/symbols -P ${PROJECT_SOURCE_DIR}/cmake/StripDebugInfo.cmake)
    endif()
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${name}>/${subfolder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${name}>/${subfolder}
        ${strip}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${target}
        VERBATIM)
    add_custom_target(${name}_${target}_copy DEPENDS ${stamp})
    add_dependencies(${name} ${name}_${target}_copy)
endfunction()

# A DLL the program loads at run time (not linked): built first and copied next to it.
function(vx_runtime_dll name dll)
    vx_copy_beside(${name} ${dll} "")
endfunction()

# A Windows GUI program with a wide entry point.
function(vx_gui_executable name)
    add_executable(${name} WIN32 ${ARGN})
    target_link_options(${name} PRIVATE -municode)
    vx_copy_runtime_dlls(${name})
endfunction()

# A console program with a wide entry point (tests, tools, benchmarks).
function(vx_console_executable name)
    add_executable(${name} ${ARGN})
    target_link_options(${name} PRIVATE -municode)
    vx_copy_runtime_dlls(${name})
endfunction()

# One test executable per area, run under Wine by ctest as a single test.
function(vx_test_executable name)
    if(NOT ARGN)
        return()  # the area has no tests yet
    endif()
    vx_console_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE vx_testsupport GTest::gtest)
    # The test bodies themselves need no -O2: at -O1 the many assertion expansions compile in
    # two thirds of the time, and what they test is built at the project's level.
    target_compile_options(${name} PRIVATE -O1)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${VX_TEST_TIMEOUT}
        ENVIRONMENT "VX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
