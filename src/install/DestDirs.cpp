// The checks that make a directory a usable destination, and the small path splitters.
#include "install/DestDirs.h"

#include <windows.h>

#include "runstate/RunContext.h"
#include "platform/CaseRules.h"
#include "runstate/Messages.h"
#include "platform/DirList.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/Scoped.h"
#include "text/Text.h"

namespace {

// Only whether the first entry of the place can be asked for counts; an empty drive root (nothing
// to find) is readable.
DWORD ListingError(const std::wstring& place) {
    DWORD error = ForEachEntry(place + L"\\", L"*", [](const DirEntry&) { return false; });
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return ERROR_SUCCESS;
    return error;
}

std::wstring Slashes(std::wstring path) {
    for (wchar_t& ch : path)
        if (ch == L'/') ch = L'\\';
    return path;
}

bool EndsWith(const std::wstring& text, wchar_t ch) { return !text.empty() && text.back() == ch; }

}  // namespace

bool CheckDriveReadable(const std::wstring& path, const std::wstring& title) {
    const RunContext& c = Run();
    const bool share = IsUncPath(path);
    std::wstring place;
    if (share) {
        if (!GetUncShareRoot(path, place)) place = path;  // no share named: the listing fails and says why
    } else {
        place = path.substr(0, 2);
    }

    ScopedHourglass busy;
    bool readable = false;
    for (;;) {
        ClearLastError();
        DWORD error = ListingError(place);
        if (error == ERROR_SUCCESS) {
            readable = true;
            break;
        }
        std::wstring message = SystemErrorText(error) + c.settings.LFLF;
        if (share)
            message += FormatText(L"resCANTREADUNC", {{L"|1", path}}) + c.settings.LFLF + FormatText(L"resCHECKUNC");
        else
            message += FormatText(L"resDRVREAD") + path + c.settings.LFLF + FormatText(L"resDRVCHK");
        if (ShowMessage(message, kExclamationRetryCancel, title) != kAnswerRetry) {
            ClearLastError();
            break;
        }
    }
    return readable;
}

std::wstring ValidateDirectory(const std::wstring& typed) {
    const RunContext& c = Run();
    auto refuse = [&]() {
        ShowMessage(FormatText(L"resDIRSPECIFIED") + c.settings.LFLF + typed + c.settings.LFLF + FormatText(L"resDIRINVALID"),
                    kIconExclamation, FormatText(L"resDIRINVNAME"));
        return std::wstring();
    };

    if (IsFilePresent(typed)) return refuse();
    // A drive with colon alone, a bare name and a relative name without a backslash are no directory.
    if (typed.find(L'\\', 2) == std::wstring::npos) return refuse();

    std::wstring full;
    if (FullPathOf(typed, full)) {
        if (!CheckDriveReadable(full, c.settings.SetupTitle)) return refuse();
        EnsureTrailingSeparator(full);
        return full;
    }

    // No full path from the platform: the directory is good if it can be made the current one.
    std::wstring path = typed;
    bool changed = MakeCurrentDirectory(path);
    EnsureTrailingSeparator(path);
    if (!changed && !MakeCurrentDirectory(path)) return refuse();
    return path;
}

bool CheckNotInSourceDir(const std::wstring& dir) {
    const RunContext& c = Run();
    // Nothing is known about the medium before its directory is: then nothing lies inside it.
    if (c.settings.SourceDir.empty() || !ContainsNoCase(dir, c.settings.SourceDir)) return true;
    ShowMessage(FormatText(L"resDIRSPECIFIED") + c.settings.LF + dir + c.settings.LF + FormatText(L"resSAMEASSRC"), kIconExclamation,
                c.settings.SetupTitle);
    return false;
}

bool EnsureDestDirectory(const std::wstring& dir) {
    // Whatever could not be created shows up when the file installer cannot write into it.
    CreateDirectoryPath(dir);
    return true;
}

std::wstring DirectoryOfPath(const std::wstring& given) {
    const std::wstring path = Slashes(given);
    const size_t length = path.size();
    const size_t first = path.find(L'\\');
    size_t cut = 0;  // characters kept, 0 for none
    if (first != std::wstring::npos && first + 1 == length) {
        cut = length == 1 ? 1 : length - 1;
    } else {
        size_t last = path.rfind(L'\\');
        cut = last == std::wstring::npos ? 0 : last + 1;
    }
    std::wstring result;
    if (cut > 0) {
        result = path.substr(0, cut);
        if (EndsWith(result, L':')) result += L'\\';
    } else {
        result = CurrentDirectory();
    }
    if (EndsWith(result, L'\\')) result.pop_back();
    return result;
}

std::wstring LastPathElement(const std::wstring& path) {
    std::wstring rest = path;
    if (EndsWith(rest, L'\\')) rest.pop_back();
    for (size_t slash = rest.find(L'\\'); slash != std::wstring::npos; slash = rest.find(L'\\'))
        rest.erase(0, slash + 1);
    return rest;
}

std::wstring FileNameOfPath(const std::wstring& path) {
    std::wstring rest = path;
    for (;;) {
        size_t cut = rest.find(L'\\');
        if (cut == std::wstring::npos) cut = rest.find(L':');
        if (cut == std::wstring::npos) return rest;
        rest.erase(0, cut + 1);
    }
}
