// Files of a download folder that look like the download engine's leftovers, shared by the
// tests of the engine layer and of the program's start: the one the engine wrote (a record
// whose part is gone) goes, the other programs' files with the same suffixes stay.
#pragma once

#include <string>
#include <vector>

#include "Xldl.h"

namespace VxTest {

struct FolderFile {
    std::wstring name;
    std::string bytes;
    bool engines;  // the engine's own leftover, which a clean-up removes
};

// `ownRecord`: a record the engine wrote, for the file that goes.
inline std::vector<FolderFile> ForeignLeftovers(const std::string& ownRecord) {
    return {{L"partless.exe" XLDL_RECORD_SUFFIX, ownRecord, true},
            {L"movie.mkv" XLDL_TEMP_SUFFIX, "another downloader's part", false},
            {L"film.avi" XLDL_TEMP_SUFFIX, "another downloader's part", false},
            {L"film.avi" XLDL_RECORD_SUFFIX, "[Task]\r\nurl=http://example.com/film.avi\r\n", false},
            {L"notes" XLDL_TEMP_SUFFIX, "a file named like a part", false}};
}

}  // namespace VxTest
