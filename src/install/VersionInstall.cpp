// The version-checked install of one file: the platform service, the guard around it, and the table
// that turns its result into what the file copy does next.
#include "install/VersionInstall.h"

#include <winver.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>
#include <vector>

#include "platform/CaseRules.h"
#include "platform/DirList.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/StepTimes.h"
#include "platform/SupportLib.h"
#include "platform/VersionService.h"
#include "runstate/RunContext.h"

namespace {

// ---- Small file helpers ----

std::wstring JoinPath(const std::wstring& dir, const std::wstring& name) {
    if (dir.empty() || dir.back() == L'\\' || dir.back() == L'/') return dir + name;
    return dir + L'\\' + name;
}

DWORD AttributesOf(const std::wstring& path) { return FileAttributesOf(path); }

bool IsFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}


// When the directory leaves no room for the whole name within the platform's path limit, the service
// still creates its temporary file, under the name cut short and followed by whatever was in its
// buffer ("ver946c.tm" and two stray characters): all that is sure of such a name is its beginning.
bool StartsLikeVersionTemp(const std::wstring& name) { return name.size() >= 3 && EqualsNoCase(name.substr(0, 3), L"ver"); }

struct VersionTemp {
    std::wstring name;
    bool empty;
};

// Files whose name begins like the service's temporary copies; the check of the rest is the caller's.
std::vector<VersionTemp> VersionTempsIn(const std::wstring& dir) {
    std::vector<VersionTemp> found;
    ForEachEntry(JoinPath(dir, L""), L"ver*", [&](const DirEntry& e) {
        if (!e.IsDirectory() && StartsLikeVersionTemp(e.name)) found.push_back({e.name, e.size == 0});
        return true;
    });
    return found;
}

// The flags that judge versions, languages and types; every other bit means the copy itself failed.
constexpr DWORD kVerdictFlags = VIF_TEMPFILE | VIF_MISMATCH | VIF_SRCOLD | VIF_DIFFLANG | VIF_DIFFCODEPG | VIF_DIFFTYPE;

// The names of that kind that were in a directory before this run first installed into it, and those
// the run has installed there since: none of them is ever taken for a leftover of the service.
std::vector<std::wstring>& KnownTemps(const std::wstring& dir) {
    static std::map<std::wstring, std::vector<std::wstring>> known;
    std::wstring key = ToLower(dir);
    auto it = known.find(key);
    if (it == known.end()) {
        std::vector<std::wstring> names;
        for (const VersionTemp& t : VersionTempsIn(dir)) names.push_back(t.name);
        it = known.emplace(key, std::move(names)).first;
    }
    return it->second;
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const auto& n : names)
        if (EqualsNoCase(n, name)) return true;
    return false;
}

std::wstring BareTempName(const std::wstring& buffer) {
    std::wstring name = StripAtNul(buffer);
    if (!name.empty() && name.front() == L'\\') name.erase(0, 1);
    return name;
}

// What it means for the install that the installed file could not even be copied aside.
DWORD FlagsForUncopyableDestination(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return VIF_OUTOFSPACE;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return VIF_SHARINGVIOLATION | VIF_CANNOTDELETE;
    case ERROR_ACCESS_DENIED: return VIF_ACCESSVIOLATION;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return VIF_OUTOFMEMORY;
    default: return VIF_CANNOTREADDST;
    }
}

// A copy of the installed file for the length of one attempt, put back when the service has deleted
// the installed file without putting the new one in its place. Either made beside the file, or
// borrowed: a copy the caller has just saved elsewhere (the update's backup), which stays where it is.
class SafetyCopy {
public:
    SafetyCopy(const std::wstring& dir, const std::wstring& file, DWORD attributes)
        : dir_(dir), file_(file), attributes_(attributes) {}
    ~SafetyCopy() {
        if (!copy_.empty() && !keep_ && !borrowed_) {
            if (attributes_ & FILE_ATTRIBUTE_READONLY) SetFileAttributesOf(copy_, FILE_ATTRIBUTE_NORMAL);
            DeleteFileAsIs(copy_);
        }
    }
    SafetyCopy(const SafetyCopy&) = delete;
    SafetyCopy& operator=(const SafetyCopy&) = delete;

    // 0 when the copy is made, else the platform error.
    DWORD Make() {
        // A name of our own beside the installed file that nothing else uses.
        copy_ = FreeFileNameIn(dir_, L"kus");
        if (copy_.empty()) return ERROR_FILE_EXISTS;
        if (DWORD error = CopyFileTo(file_, copy_, false)) {
            // A copy that failed half-way (full disk) may still have left its name behind.
            SetFileAttributesOf(copy_, FILE_ATTRIBUTE_NORMAL);
            DeleteFileAsIs(copy_);
            copy_.clear();
            return error;
        }
        // The copy takes the read-only attribute along; it must be deletable and movable.
        SetFileAttributesOf(copy_, FILE_ATTRIBUTE_NORMAL);
        return 0;
    }

    void Borrow(const std::wstring& saved) {
        copy_ = saved;
        borrowed_ = true;
    }

    // Puts the old content back under its name. A file still found there is one the service has
    // deleted while another program holds it: it vanishes when that program lets go, so it is moved
    // aside first and the copy takes its name.
    bool PutBack() {
        if (IsFile(AttributesOf(file_))) {
            std::wstring doomed = FreeFileNameIn(dir_, L"kud");
            SetFileAttributesOf(file_, FILE_ATTRIBUTE_NORMAL);
            if (!doomed.empty() && MoveFileTo(file_, doomed, false)) DeleteFileAsIs(doomed);
        }
        const bool back = borrowed_ ? CopyFileTo(copy_, file_, true) == 0
                                    : MoveFileTo(copy_, file_, false) || MoveFileTo(copy_, file_, true);
        if (!back) {
            // Leave the copy where it is rather than lose the last whole version of the file.
            keep_ = true;
            return false;
        }
        if (!borrowed_) copy_.clear();
        SetFileAttributesOf(file_, attributes_);
        return true;
    }

private:
    std::wstring dir_;
    std::wstring file_;
    DWORD attributes_;
    std::wstring copy_;
    bool keep_ = false;
    bool borrowed_ = false;
};

// The copy the caller last offered, for the one file it names.
struct OfferedCopy {
    std::wstring installed, saved;
};
OfferedCopy& Offered() { return PerRun<OfferedCopy>(); }

// The offered copy if it is one of `file` (named either way) as the file is now (`now`, read just
// before): the same length and time of last write, which a plain copy keeps; else "".
std::wstring OfferedCopyOf(const OfferedCopy& offer, const std::wstring& file, const std::wstring& asPassed,
                           const FileStamp& now) {
    if (offer.saved.empty() || !(EqualsNoCase(offer.installed, file) || EqualsNoCase(offer.installed, asPassed)))
        return {};
    const FileStamp& a = now;
    FileStamp b;
    if (!ReadFileStamp(offer.saved, b)) return {};
    if ((b.attributes & FILE_ATTRIBUTE_DIRECTORY) || a.length != b.length || a.lastWrite != b.lastWrite) return {};
    return offer.saved;
}

// The verdict on the source that the caller holds open.
struct CheckedSource {
    std::wstring path;
    SourceCheck verdict = SourceCheck::Unreadable;
};
CheckedSource& Checked() { return PerRun<CheckedSource>(); }

// ---- The platform service ----

std::wstring LastElement(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The service takes 8-bit names. A name the code page cannot hold goes in its 8.3 form, which the
// file system gives in plain letters; the file must exist for that, which the file copy sees to
// (it waits for the source and creates the destination before the first attempt).
[[noreturn]] void ThrowNoAnsiForm() {
    throw RunError(ERROR_NO_UNICODE_TRANSLATION, SystemErrorText(ERROR_NO_UNICODE_TRANSLATION));
}

std::string AnsiDir(const std::wstring& dir) {
    std::string ansi;
    if (ToExactAnsi(dir, ansi)) return ansi;
    if (!ToExactAnsi(ToShortPath(dir), ansi)) ThrowNoAnsiForm();
    return ansi;
}

std::string AnsiName(const std::wstring& dir, const std::wstring& name, bool& shortened) {
    std::string ansi;
    shortened = false;
    if (ToExactAnsi(name, ansi)) return ansi;
    if (!ToExactAnsi(LastElement(ToShortPath(JoinPath(dir, name))), ansi)) ThrowNoAnsiForm();
    shortened = true;
    return ansi;
}

// The 8-bit service because its wide twin here never hands back the name of its temporary copy,
// which a forced second attempt needs.
class PlatformInstaller : public VersionInstaller {
public:
    DWORD Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName, const std::wstring& srcDir,
                  const std::wstring& destDir, std::wstring& tempName, UINT& tempLength) override {
        bool srcShortened = false, destShortened = false;
        std::string aSrcName = AnsiName(srcDir, srcName, srcShortened);
        std::string aDestName = AnsiName(destDir, destName, destShortened);
        std::string aSrcDir = AnsiDir(srcDir);
        std::string aDestDir = AnsiDir(destDir);

        std::string aTemp;
        ToExactAnsi(StripAtNul(tempName), aTemp);
        // One more than declared: the service writes one byte past a buffer that the name fills.
        std::vector<char> buffer(static_cast<size_t>(tempLength) + 2, '\0');
        std::memcpy(buffer.data(), aTemp.data(), std::min<size_t>(aTemp.size(), tempLength));

        KU_STEP("install: the version-checked install call");
        DWORD result =
            InstallFileVersionChecked(flags, aSrcName, aDestName, aSrcDir, aDestDir, buffer.data(), &tempLength);

        std::wstring written = FromAnsi(std::string(buffer.data()));
        size_t size = std::max(tempName.size(), written.size());
        tempName = written;
        tempName.resize(size, L'\0');

        if (result == 0 && destShortened) {
            // The service put the new file under the 8.3 name; it belongs under the long one.
            std::wstring installed = JoinPath(destDir, FromAnsi(aDestName));
            std::wstring wanted = JoinPath(destDir, destName);
            if (!EqualsNoCase(installed, wanted)) MoveFileTo(installed, wanted, true);
        }
        return result;
    }
};

PlatformInstaller g_platform;
GuardedVersionInstaller g_guarded(g_platform);
VersionInstaller* g_active = nullptr;

}  // namespace

// ---- The compressed form ----

SourceCheck CheckInstallSource(const std::wstring& path) {
    SequentialFile file(path);
    if (!file.Valid()) return SourceCheck::Unreadable;
    SourceChecker checker(!path.empty() && path.back() == L'_');
    // The header first: a plain file is not read any further.
    unsigned char header[szdd::kHeaderSize];
    DWORD got = 0;
    if (!file.Read(header, sizeof header, got)) return SourceCheck::Unreadable;
    checker.Feed(header, got);
    if (got == 0 || checker.Decided()) return checker.Verdict();

    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        if (!file.Read(chunk.data(), static_cast<DWORD>(chunk.size()), got)) return SourceCheck::Unreadable;
        if (got == 0) break;
        checker.Feed(chunk.data(), got);
    }
    return checker.Verdict();
}

// ---- The guard ----

DWORD GuardedVersionInstaller::Install(DWORD flags, const std::wstring& srcName, const std::wstring& destName,
                                       const std::wstring& srcDir, const std::wstring& destDir, std::wstring& tempName,
                                       UINT& tempLength) {
    KU_STEP("install: guarded attempt");
    // Taken first, so that an offer never outlives the attempt it was made for.
    OfferedCopy offer;
    std::swap(offer, Offered());
    const std::wstring srcPath = JoinPath(srcDir, srcName);
    SourceCheck source = !Checked().path.empty() && EqualsNoCase(Checked().path, srcPath)
                             ? Checked().verdict
                             : CheckInstallSource(srcPath);
    if (source == SourceCheck::Damaged || source == SourceCheck::Unreadable) return VIF_CANNOTREADSRC;

    // The installed file under its long name: an 8.3 name stops naming it once the service has
    // moved it, and the old content must come back under the name the installation knows.
    const std::wstring asPassed = JoinPath(destDir, destName);
    const std::wstring dest = asPassed.find(L'~') == std::wstring::npos ? asPassed : LongFormOf(asPassed);
    // One look at the installed file gives its attributes and what the offered copy is compared with.
    FileStamp stamp;
    const DWORD attributes = ReadFileStamp(dest, stamp) ? stamp.attributes : INVALID_FILE_ATTRIBUTES;
    const bool present = IsFile(attributes);

    SafetyCopy safety(destDir, dest, attributes);
    std::wstring offered;
    {
        KU_STEP("install: guard: offered copy compared");
        if (present) offered = OfferedCopyOf(offer, dest, asPassed, stamp);
    }
    if (present && !offered.empty()) {
        // A second copy in a data directory of thousands of files costs as much as the install.
        safety.Borrow(offered);
    } else if (present) {
        DWORD error = safety.Make();
        if (error) return FlagsForUncopyableDestination(error);
    }
    // The service refuses a read-only file even when forced; forcing is the user's Retry after
    // being told the file is write-protected, so it has to mean it.
    const bool clearedReadOnly =
        present && (flags & VIFF_FORCEINSTALL) && (attributes & FILE_ATTRIBUTE_READONLY) &&
        SetFileAttributesOf(dest, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    // Listing a directory of thousands of data files costs more than installing one of them, so the
    // temporary copies already there are listed once per directory, not around every call.
    // The files installed are kept out of the clean-up by name; only a name the clean-up could take
    // for a temporary copy needs keeping, or the list would grow by every file of the directory and
    // be searched through once per file.
    std::vector<std::wstring>& tempsBefore = KnownTemps(destDir);
    for (const std::wstring& own : {destName, LastElement(dest)})
        if (StartsLikeVersionTemp(own) && !Contains(tempsBefore, own)) tempsBefore.push_back(own);
    DWORD result = 0;
    try {
        result = inner_.Install(flags, srcName, destName, srcDir, destDir, tempName, tempLength);
    } catch (...) {
        // The call did not happen (a name it cannot take): the file is as it was, attribute included.
        if (clearedReadOnly) SetFileAttributesOf(dest, attributes);
        throw;
    }

    // Temporary copies this attempt made and did not hand over (a full disk leaves a part of one, a
    // directory near the path limit an empty one under a cut name). Only a failed copy leaves one
    // behind; the version verdicts hand theirs over by name, and one that is not there is no handover.
    KU_STEP("install: guard: after the call");
    const std::wstring handedOver = (result & VIF_TEMPFILE) ? BareTempName(tempName) : std::wstring();
    const bool handedOverMissing = !handedOver.empty() && !IsFile(AttributesOf(JoinPath(destDir, handedOver)));
    if ((result & ~kVerdictFlags) || handedOverMissing)
        for (const VersionTemp& t : VersionTempsIn(destDir))
            if (!Contains(tempsBefore, t.name) && !EqualsNoCase(t.name, handedOver) &&
                (IsVersionTempName(t.name) || t.empty))
                DeleteFileAsIs(JoinPath(destDir, t.name));

    // Installed under an 8.3 name, the new file is found under that name until the caller renames it.
    const bool gone = !IsFile(AttributesOf(dest)) && !IsFile(AttributesOf(asPassed));
    if (present && ((result & VIF_CANNOTRENAME) || gone)) {
        safety.PutBack();
        // The new file did not arrive under its name, whatever the service said.
        if (result == 0) result = VIF_CANNOTRENAME;
    } else if (result != 0 && clearedReadOnly) {
        SetFileAttributesOf(dest, attributes);
    }
    return result;
}

void OfferSavedCopy(const std::wstring& installedPath, const std::wstring& savedPath) {
    Offered() = {installedPath, savedPath};
}

void OfferCheckedSource(const std::wstring& srcPath, SourceCheck verdict) { Checked() = {srcPath, verdict}; }

void WithdrawCheckedSource() { Checked() = CheckedSource{}; }

VersionInstaller& PlatformVersionInstaller() { return g_platform; }

VersionInstaller& ActiveVersionInstaller() { return g_active ? *g_active : g_guarded; }

void SetVersionInstaller(VersionInstaller* installer) { g_active = installer; }

// ---- The flag table ----

FlagTreatment TreatInstallFlags(DWORD flags) {
    struct Row {
        DWORD mask;
        FlagTreatment treatment;
    };
    static const Row rows[] = {
        {VIF_SRCOLD, {FlagAction::KeepInstalled, false, nullptr, false}},
        {VIF_DIFFLANG | VIF_DIFFCODEPG | VIF_DIFFTYPE, {FlagAction::RetryForced, true, nullptr, false}},
        {VIF_WRITEPROT, {FlagAction::Ask, true, L"resWRITEPROT", false}},
        {VIF_FILEINUSE, {FlagAction::Ask, true, L"resINUSE", false}},
        {VIF_OUTOFSPACE, {FlagAction::Ask, false, L"resOUTOFSPACE", true}},
        {VIF_ACCESSVIOLATION, {FlagAction::Ask, false, L"resACCESSVIOLATION", false}},
        {VIF_SHARINGVIOLATION, {FlagAction::Ask, false, L"resSHARINGVIOLATION", false}},
        {VIF_OUTOFMEMORY, {FlagAction::Ask, false, L"resOUTOFMEMORY", false}},
        {VIF_CANNOTCREATE, {FlagAction::Fatal, false, L"resCANNOTCREATE", false}},
        {VIF_CANNOTDELETE, {FlagAction::Fatal, false, L"resCANNOTDELETE", false}},
        {VIF_CANNOTRENAME, {FlagAction::Fatal, false, L"resCANNOTRENAME", false}},
        {VIF_CANNOTREADSRC, {FlagAction::Fatal, false, L"resCANNOTREADSRC", false}},
        {VIF_CANNOTREADDST, {FlagAction::Fatal, false, L"resCANNOTREADDST", false}},
        {VIF_BUFFTOOSMALL, {FlagAction::Fatal, false, L"resBUFFTOOSMALL", false}},
    };
    if (flags == 0) return {FlagAction::Installed, false, nullptr, false};
    for (const Row& row : rows)
        if (flags & row.mask) return row.treatment;
    return {FlagAction::Fatal, false, nullptr, false};
}

bool IsVersionTempName(const std::wstring& name) {
    if (name.size() < 8 || name.size() > 11) return false;
    std::wstring lower = ToLower(name);
    if (lower.compare(0, 3, L"ver") != 0 || lower.compare(lower.size() - 4, 4, L".tmp") != 0) return false;
    for (size_t i = 3; i < lower.size() - 4; ++i)
        if (!iswxdigit(lower[i])) return false;
    return true;
}
