// A task's part "<name>.xltd" and its record "<name>.xltd.cfg", held open by the task from its
// first start until the file takes its final name or the task goes, paused included, without
// write or delete sharing: no other task, program or second copy of the program can replace,
// delete or write them meanwhile, and every write and the final rename go through the handles,
// never through a name someone else may have changed in between. Under Wine a handle's rename
// acts on the name the handle was opened with, whatever that name holds by then: so a held part
// is resumed, and renamed, only while its name still leads to it.
#pragma once
#include <cstdint>
#include <string>

#include "OwnedHandle.h"
#include "PartRecord.h"

namespace VxXl {

class PartFile {
public:
    PartFile(std::wstring partPath, std::wstring recordPath);
    ~PartFile() = default;  // closing the handles keeps both files
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool IsOpen() const { return static_cast<bool>(m_part); }
    // Takes over what an earlier task of the same URL left: both files opened as they are
    // (never created), plain files with one name each, the part as long as the record says.
    // On false nothing is held and `record` is empty.
    bool TakeOver(const std::wstring& url, PartRecord& record);
    // A fresh, empty part and a record saying `record`. Earlier files of those names go only
    // where RemoveLeftover takes them; false when anything else has either name.
    bool Create(const PartRecord& record);
    // Whether the part's and the record's names still lead to the files held.
    bool StillNamed() const;
    int64_t Size() const;  // -1 when it cannot be told
    // Positions at `length`, cutting what follows it.
    bool CutTo(int64_t length);
    bool Write(const char* data, size_t size);
    bool WriteRecord(const PartRecord& record);
    // Gives the part the final name when it holds exactly `total` bytes and is still the
    // task's own file, the one its path names, and lets it go.
    bool Finish(const std::wstring& finalPath, int64_t total);
    void DropRecord();  // deletes the record through its handle
    void Close();

    // Deletes a part and a record of these names left by a task that is gone, the same rule
    // for a start-up's clean-up and a task's start: only when the record is in the engine's
    // own form and neither is held open anywhere, a link, or a file with another name too.
    void RemoveLeftover() const;
    bool AnyNameTaken() const;

private:
    const std::wstring m_partPath;
    const std::wstring m_recordPath;
    VxNet::OwnedHandle m_part;
    VxNet::OwnedHandle m_record;
};

}  // namespace VxXl
