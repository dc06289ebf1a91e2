#pragma once
#include <string>

#include "runstate/RunContext.h"

// The places the data update writes into, and what decides which data types it installs. The update
// sequence settles them once and hands them down; nothing below it reads them from the run's record.
struct UpdatePlaces {
    std::wstring sourceDir;  // the medium's root, with backslash
    std::wstring appDir;     // the destination, with backslash
    std::wstring dataRoot;   // the data tree's root (the destination, or under the documents), with backslash
    bool backup = false;
    bool oldApp = false;     // the installed application is 3.6 or older
    bool sibling = false;    // the sibling tool is installed
};

// The places as the run's record holds them: read once by the sequence (and by the tests, as it does).
inline UpdatePlaces PlacesOfTheRun(const RunContext& c) {
    UpdatePlaces places;
    places.sourceDir = c.settings.SourceDir;
    places.appDir = c.destination.AppDir;
    places.dataRoot = c.destination.DataRoot;
    places.backup = !c.destination.SkipBackup;
    places.oldApp = c.destination.OldAppVersion;
    places.sibling = c.destination.SiblingInstalled;
    return places;
}
