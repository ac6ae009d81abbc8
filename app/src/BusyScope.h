#pragma once

// The busy flag of a page's list build, cleared on every way out: the page's timer skips its
// pass while a build runs.
class BusyScope {
public:
    explicit BusyScope(int& nBusy) : m_nBusy(nBusy) { m_nBusy = 1; }
    ~BusyScope() { m_nBusy = 0; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& m_nBusy;
};
