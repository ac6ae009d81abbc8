# cmake -DDLLS="a.dll;b.dll" -DDEST=dir -P CopyRuntimeDlls.cmake: copies the DLLs a program
# loads (an empty list is fine, which `cmake -E copy` does not allow).
foreach(dll IN LISTS DLLS)
    file(COPY "${dll}" DESTINATION "${DEST}")
endforeach()
