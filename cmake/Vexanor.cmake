# Settings shared by every target of the project.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 POCO_STATIC)
add_compile_options(-Wall -Wno-unknown-pragmas -Wno-missing-braces)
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
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${VX_TEST_TIMEOUT}
        ENVIRONMENT "VX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
