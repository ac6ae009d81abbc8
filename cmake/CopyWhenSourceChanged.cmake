# Copies SOURCE to DEST only when SOURCE changed since the last copy (RECORD keeps what was
# copied then) or DEST is missing. A file the program rewrites in its own folder, such as
# "Version.ini" after an upgrade, stays as the program left it until its source changes.
#   cmake -DSOURCE=<file> -DDEST=<file> -DRECORD=<file> -P CopyWhenSourceChanged.cmake
foreach(var SOURCE DEST RECORD)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "CopyWhenSourceChanged: ${var} is not set")
    endif()
endforeach()
if(NOT EXISTS "${SOURCE}")
    message(FATAL_ERROR "CopyWhenSourceChanged: no ${SOURCE}")
endif()

set(changed TRUE)
if(EXISTS "${RECORD}")
    file(SHA256 "${SOURCE}" source_hash)
    file(SHA256 "${RECORD}" record_hash)
    if(source_hash STREQUAL record_hash)
        set(changed FALSE)
    endif()
endif()
if(changed OR NOT EXISTS "${DEST}")
    configure_file("${SOURCE}" "${DEST}" COPYONLY)
    configure_file("${SOURCE}" "${RECORD}" COPYONLY)
endif()
