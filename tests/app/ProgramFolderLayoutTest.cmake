# The build's laying out of the program folder, run by ctest on the build machine:
#   cmake -DBUILD_DIR=<build> -DPROGRAM_DIR=<build>/bin -DSOURCE_INI=<skin>/Version.ini
#         -DCOPY_SCRIPT=<cmake/CopyWhenSourceChanged.cmake> -DSCRATCH=<folder> -P ProgramFolderLayoutTest.cmake
# 1. An upgrade's "Version.ini" in the program folder survives laying the folder out again.
# 2. The copy step itself, on scratch files: first copy, kept while the source stays, copied
#    again when the source changes or the copy is gone.
cmake_minimum_required(VERSION 3.20)
set(failures 0)
function(expect_text file expected what)
    file(READ "${file}" actual)
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what}: ${file} holds [${actual}], expected [${expected}]")
        math(EXPR count "${failures} + 1")
        set(failures ${count} PARENT_SCOPE)
    endif()
endfunction()

# ---- 1. The real folder of the build -------------------------------------------------------------
set(ini "${PROGRAM_DIR}/Version.ini")
file(READ "${SOURCE_INI}" source_text)
# Laid out once as the build does it, so the step has seen the current source.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target vexanor_folder RESULT_VARIABLE built OUTPUT_QUIET)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "laying out ${PROGRAM_DIR} failed: ${built}")
endif()
set(upgraded "[ROOT]\nVersion=9.8.7.6\n")
file(WRITE "${ini}" "${upgraded}")
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target vexanor_folder RESULT_VARIABLE built OUTPUT_QUIET)
expect_text("${ini}" "${upgraded}" "an upgrade undone by laying out the folder")
file(WRITE "${ini}" "${source_text}")

# ---- 2. The copy step on scratch files ------------------------------------------------------------
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(src "${SCRATCH}/source.ini")
set(dst "${SCRATCH}/bin/Version.ini")
set(record "${SCRATCH}/copied.ini")
macro(copy_step)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${src} -DDEST=${dst} -DRECORD=${record} -P "${COPY_SCRIPT}"
                    RESULT_VARIABLE copied)
    if(NOT copied EQUAL 0)
        message(SEND_ERROR "the copy step failed: ${copied}")
        math(EXPR failures "${failures} + 1")
    endif()
endmacro()
file(WRITE "${src}" "one")
copy_step()
expect_text("${dst}" "one" "first layout")
file(WRITE "${dst}" "upgraded")
copy_step()
expect_text("${dst}" "upgraded" "source unchanged")
file(WRITE "${src}" "two")
copy_step()
expect_text("${dst}" "two" "source changed")
file(REMOVE "${dst}")
copy_step()
expect_text("${dst}" "two" "copy missing")
file(REMOVE_RECURSE "${SCRATCH}")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} check(s) failed")
endif()
message(STATUS "program folder layout: all checks passed")
