#pragma once
// The places the run acts under, resolved once as the file system resolves them, and the checks that
// keep every change of the run inside them: nothing planted in a place other programs can write (a
// link, a second name of a file) may aim the run at anything else.
#include <string>
#include <vector>

#include "install/UpdatePlaces.h"
#include "platform/PathGuard.h"

struct RunRoots {
    std::wstring appDir;                // final path of the application directory
    std::wstring dataRoot;              // final path of the data root (the same as appDir when the data is there)
    std::vector<std::wstring> backups;  // final paths of the BACKUPnn directories this run made
    // The names they were settled for, as the run names them.
    std::wstring appDirName, dataRootName;
    // The root of the installation an installed path (as the run names it) belongs to, as a final
    // path; "" for a path under neither.
    std::wstring InstalledRootOf(const std::wstring& finalPath) const;
    std::wstring BackupRootOf(const std::wstring& finalPath) const;
};

// The roots of this run as SettleRoots left them; empty before they are settled, and then every
// installed path leads out.
RunRoots& Roots();
// Resolves the application directory and the data root into Roots(), forgetting any backups. False,
// with `redirected` naming it, when a root cannot be resolved or is itself a link.
bool SettleRoots(const UpdatePlaces& places, std::wstring& redirected);
// A backup directory the run has just made (as the run names it).
bool AddBackupRoot(const std::wstring& dir);

// Before anything of the installation changes: the roots are settled, and they and every data
// directory the update will write into must lead where their names say. A path that leads elsewhere
// is named (resREDIRECTED) and the run ends with its error message.
void CheckPlacesBeforeUpdate(const UpdatePlaces& places);

// What the update does with one installed file, judged before it is saved or replaced: the opened file
// (valid when it is there and could be opened for reading) and the verdict against its root.
struct InstalledFile {
    OpenedObject object;
    PlaceVerdict verdict = PlaceVerdict::Missing;
};
// `forReading`: opened for reading its content (the backup copy), else only looked at. `heldDir`: the
// file's directory, opened by the caller and held for as long as it acts on the file (it can then be
// neither renamed nor removed), so that a file that is not there is judged by it instead of by another
// open of the directory for every file.
InstalledFile OpenInstalledFile(const std::wstring& installed, bool forReading, const OpenedObject* heldDir = nullptr);

// Whether a directory of the installation, opened where its name leads, lies outside its root.
bool DirectoryLeadsOut(const std::wstring& dir, const OpenedObject& opened);

// The user is told that the path leads elsewhere (unless failing files are skipped without a word).
void ReportRedirected(const std::wstring& path);

// Deletes the file only when it lies under `dir` as the file system resolves both, through the handle
// that was checked (a link's target is never deleted). False when it was not deleted.
bool DeleteFileWithin(const std::wstring& path, const std::wstring& dir);
