#pragma once
// The search for the application's executable when it is not where the run expected it.
#include <cstdint>
#include <string>

// The walk over the drives, separate from the window so the order of the walk can be checked on a
// scratch tree. The callbacks stand for the dialog: one per directory entered, one per hit.
class DriveSearch {
public:
    enum State : int16_t { Searching = 0, Accepted = 1, Waiting = 2, Stopped = -1 };

    struct Observer {
        virtual ~Observer() = default;
        virtual void EnteringDirectory(const std::wstring& dir, int32_t dirsSearched) = 0;
        // Offers a hit; returns after the user decided (the state says how).
        virtual void OfferHit(const std::wstring& path) = 0;
    };

    DriveSearch(std::wstring name, Observer& observer) : name_(std::move(name)), observer_(observer) {}

    // Walks the drives C: upward of the given logical-drive mask; returns the accepted path or empty.
    std::wstring SearchAllDrives(uint32_t driveMask);
    void SearchDirTree(const std::wstring& dir);

    State state = Searching;
    int32_t DirsSearched = 0;
    std::wstring result;

private:
    void SearchInDir(const std::wstring& dir);
    std::wstring name_;
    Observer& observer_;
};
