// Maps a Windows handle to the C++ object that wraps it. Permanent entries are
// objects the program made (Attach/Create); temporary entries are wrappers made
// on demand by FromHandle for handles nobody attached. Temporaries belong to the
// thread that asked for them and are deleted when that thread's loop is idle.
#pragma once

#include <windows.h>

#include <mutex>
#include <unordered_map>
#include <vector>

template <typename Handle, typename Object>
class HandleMap {
public:
    Object* LookupPermanent(Handle h)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }

    void SetPermanent(Handle h, Object* pObject)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_permanent[h] = pObject;
    }

    // Removes the entry only when it still belongs to pObject.
    void RemovePermanent(Handle h, Object* pObject)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_permanent.find(h);
        if (it != m_permanent.end() && it->second == pObject)
            m_permanent.erase(it);
    }

    // The permanent object, else this thread's temporary one, made by makeTemp when missing.
    template <typename MakeTemp>
    Object* FromHandle(Handle h, MakeTemp makeTemp)
    {
        if (h == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_permanent.find(h);
        if (it != m_permanent.end())
            return it->second;
        auto& temps = m_temporary[GetCurrentThreadId()].live;
        auto temp = temps.find(h);
        if (temp != temps.end())
            return temp->second;
        Object* pObject = makeTemp(h);
        temps.emplace(h, pObject);
        return pObject;
    }

    // Deletes the calling thread's temporaries; release clears the handle first
    // so that the wrapper's destructor does not free what it never owned.
    template <typename Release>
    void DeleteTemporaries(Release release)
    {
        Temporaries temps;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_temporary.find(GetCurrentThreadId());
            if (it == m_temporary.end())
                return;
            temps.swap(it->second);
            m_temporary.erase(it);
        }
        for (auto& entry : temps.live)
            release(entry.second);
        for (Object* pObject : temps.retired)
            release(pObject);
    }

    // The handle was freed: this thread's wrapper of it (which may be the
    // caller itself) stops answering for it and is deleted with the others.
    void RetireTemporary(Handle h)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_temporary.find(GetCurrentThreadId());
        if (it == m_temporary.end())
            return;
        auto temp = it->second.live.find(h);
        if (temp == it->second.live.end())
            return;
        it->second.retired.push_back(temp->second);
        it->second.live.erase(temp);
    }

private:
    struct Temporaries {
        std::unordered_map<Handle, Object*> live;
        std::vector<Object*> retired;  // handles gone, wrappers maybe still referenced
        void swap(Temporaries& other)
        {
            live.swap(other.live);
            retired.swap(other.retired);
        }
    };

    std::mutex m_lock;
    std::unordered_map<Handle, Object*> m_permanent;
    std::unordered_map<DWORD, Temporaries> m_temporary;  // by thread id
};
