// The program's copy of one task record of the update library, texts converted to wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UpdateTaskRecord;

class UpdateTaskState {
public:
    UpdateTaskState() = default;
    // Every text is read no further than its field, terminated or not.
    explicit UpdateTaskState(const UpdateTaskRecord& record);

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetDone() const { return m_done; }
    void SetDone(int done) { m_done = done; }
    int GetTotal() const { return m_total; }
    void SetTotal(int total) { m_total = total; }
    uint8_t GetFlag(int index) const { return m_flags[index]; }
    void SetFlag(int index, uint8_t value) { m_flags[index] = value; }
    const std::wstring& GetText(int index) const { return m_texts[index]; }

private:
    std::wstring m_texts[5];
    int m_state = -1;
    int m_done = 0;
    int m_total = 0;
    uint8_t m_flags[3] = {0, 0, 1};
};

// The update library's task list; empty when it cannot be read whole.
std::vector<UpdateTaskState> GetUpdateTasks();
