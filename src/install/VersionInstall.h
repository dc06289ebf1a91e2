#pragma once
// The version-checked install of one file, and what its result flags mean to the file copy.
//
// The platform service (VerInstallFileA) copies and LZ-expands the source into a temporary file in
// the destination directory, compares the version resources and replaces the installed file. On its
// own it can lose the installed file: it installs a damaged compressed source as if it were sound,
// and it deletes a destination that another program holds open with delete sharing before finding
// out that it cannot put the new file in its place. The guarded installer closes those holes and
// answers in the service's own flag terms, so the file copy treats every outcome by one table.
#include <windows.h>

#include <string>

#include "core/SourceCheck.h"

// One attempt at installing a file. Arguments and result are those of the platform service:
// `flags` 0 or VIFF_FORCEINSTALL, directories with or without trailing backslash, `tempName` the
// temporary-name buffer (in: the name of an earlier attempt's temporary copy, out: what the service
// wrote; the text ends at its first NUL), `tempLength` its declared length in characters, which the
// service may change. The result holds the VIF_ flags; 0 means installed.
class VersionInstaller {
public:
    virtual ~VersionInstaller() = default;
    virtual DWORD Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName,
                          const std::wstring& srcDir, const std::wstring& destDir, std::wstring& tempName,
                          UINT& tempLength) = 0;
};

// The platform service itself, unguarded. Names that the ANSI code page cannot hold are handed to it
// in their 8.3 form, and an installed file that got such a name is renamed back to its long name.
// Throws RunError when a name has no form the service can take.
VersionInstaller& PlatformVersionInstaller();

// The service's temporary copies are "ver", one to four hex digits and ".tmp" (a bare name): the one
// test of whether a file is one, for the install and for the exit that removes a leftover.
bool IsVersionTempName(const std::wstring& name);

// The service with the guarantee that an installed file ends as its old or its complete new content:
// - a compressed source is read through and expanded first (without keeping the expansion); a
//   damaged one (cut short, another method, a length that disagrees with its header) or one that
//   cannot be read gives VIF_CANNOTREADSRC and the service is not called;
// - the installed file is copied aside before the call (or a copy offered with OfferSavedCopy is
//   taken for that) and put back when the service leaves it
//   deleted or doomed (VIF_CANNOTRENAME, or the file gone); when not even that copy can be made, the
//   service is not called and the reason is reported (VIF_OUTOFSPACE for a full disk,
//   VIF_SHARINGVIOLATION | VIF_CANNOTDELETE for a file held by another program);
// - a forced attempt clears the read-only attribute first, since the service refuses such a file
//   even when forced; the attribute comes back when the file is not replaced;
// - temporary copies that the service leaves behind without naming them are removed.
class GuardedVersionInstaller : public VersionInstaller {
public:
    explicit GuardedVersionInstaller(VersionInstaller& inner) : inner_(inner) {}
    DWORD Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName, const std::wstring& srcDir,
                  const std::wstring& destDir, std::wstring& tempName, UINT& tempLength) override;

private:
    VersionInstaller& inner_;
};

// The caller has just saved the installed file `installedPath` as `savedPath` (the update's backup):
// the guard's next install of that file takes this copy as the one it puts back, instead of writing a
// second copy beside the file, provided it still has the file's length and time of last write. The
// offer holds for the next install only, of whichever file.
void OfferSavedCopy(const std::wstring& installedPath, const std::wstring& savedPath);

// The caller holds the source `srcPath` open (nobody can change it meanwhile) and has read it through
// already: the guard takes this verdict instead of reading the file once more, for every attempt at
// that source until the offer is withdrawn.
void OfferCheckedSource(const std::wstring& srcPath, SourceCheck verdict);
void WithdrawCheckedSource();

// The installer the file copy uses: the guarded platform service unless a test has put in another.
VersionInstaller& ActiveVersionInstaller();
// Tests put in their own installer; nullptr restores the guarded platform service.
void SetVersionInstaller(VersionInstaller* installer);

// ---- The compressed form ("SZDD", method 'A': LZSS over a 4096-byte window) ----

// Reads the file at `path` through and checks it.
SourceCheck CheckInstallSource(const std::wstring& path);

// ---- What the file copy does with a result ----

enum class FlagAction {
    Installed,      // 0: the new file is in place
    KeepInstalled,  // the installed file is newer or the same and stays
    RetryForced,    // attempt again at once, forced, without asking
    Ask,            // ask the user (Abort / Retry / Ignore)
    Fatal,          // report and count the file as failed
};

struct FlagTreatment {
    FlagAction action;
    bool force;           // the next attempt is forced
    const wchar_t* key;   // the message key, null when the row has no text of its own
    bool appendDrive;     // the message is followed by the drive of the destination
};

// The rows of the flag table, tested in their order; the first matching row decides.
FlagTreatment TreatInstallFlags(DWORD flags);
