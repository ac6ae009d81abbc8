/*
 * Reads the update library's task records in two calls, one for the size and one for the data, and
 * converts each into an object that owns its texts.
 */
#include "UpdateTaskState.h"

#include <cstring>
#include <memory>
#include <new>

#include "StringUtil.h"
#include "VexanorUpdate.h"

namespace {

template <size_t N>
std::wstring FieldText(const char (&field)[N])
{
    return ToWide(std::string(field, strnlen(field, N)));
}

}  // namespace

// The order here fixes the getters' indexes: GetText(0) is the name and GetText(4) the status,
// GetFlag(0) is silent and GetFlag(2) keepsFiles.
UpdateTaskState::UpdateTaskState(const UpdateTaskRecord& record)
    : m_texts{FieldText(record.name), FieldText(record.url), FieldText(record.localPath), FieldText(record.version),
              FieldText(record.status)},
      m_state(record.state),
      m_done(record.done),
      m_total(record.total),
      m_flags{record.silent, record.forced, record.keepsFiles}
{
}

std::vector<UpdateTaskState> GetUpdateTasks()
{
    std::vector<UpdateTaskState> tasks;
    unsigned int size = 0;
    // The size must be a whole number of records, or the layouts disagree and nothing is read.
    if (ZyvGetTasksState(nullptr, &size) != 2 || size == 0 || size % sizeof(UpdateTaskRecord) != 0) return tasks;
    const size_t count = size / sizeof(UpdateTaskRecord);
    std::unique_ptr<UpdateTaskRecord[]> records(new (std::nothrow) UpdateTaskRecord[count]);
    if (!records) return tasks;
    std::memset(records.get(), 0, size);
    if (ZyvGetTasksState(records.get(), &size) != 0) return tasks;
    for (size_t i = 0; i < count; ++i) tasks.emplace_back(records[i]);
    return tasks;
}
