# cmake -DOBJCOPY=... -DOBJDUMP=... -DFILES="a.exe;b.dll" -DSYMBOLS=dir -P StripDebugInfo.cmake
# Moves the debug information of the delivered program's files into SYMBOLS (linked back by a
# .gnu_debuglink section). Wine reads a whole image whose sections it cannot map in place, so
# tens of megabytes of debug sections made every start read them. A file already stripped is
# left as it is.
file(MAKE_DIRECTORY "${SYMBOLS}")
foreach(path IN LISTS FILES)
    if(NOT EXISTS "${path}")
        continue()
    endif()
    execute_process(COMMAND "${OBJDUMP}" -h "${path}" OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
    if(failed OR sections MATCHES "\\.gnu_debuglink")
        continue()
    endif()
    get_filename_component(name "${path}" NAME)
    execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${path}" "${SYMBOLS}/${name}.debug" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${OBJCOPY}" --strip-debug "--add-gnu-debuglink=${SYMBOLS}/${name}.debug" "${path}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
