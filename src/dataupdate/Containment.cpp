#include "dataupdate/Containment.h"

#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "core/DataTypes.h"
#include "platform/CaseRules.h"
#include "platform/EndProgram.h"
#include "runstate/Messages.h"
#include "platform/PathGuard.h"
#include "text/Text.h"

namespace {

std::wstring WithoutSeparator(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The final path of a directory that may not be there yet: that of its nearest existing parent with the
// rest of the name after it. "" when not even the drive can be opened.
std::wstring FinalPathOfDirectory(const std::wstring& dir) {
    std::wstring head = WithoutSeparator(dir);
    std::wstring tail;
    for (;;) {
        std::wstring final = FinalPathOf(head);
        if (!final.empty()) return tail.empty() ? final : WithoutSeparator(final) + L"\\" + tail;
        size_t slash = head.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 2) return {};
        tail = tail.empty() ? head.substr(slash + 1) : head.substr(slash + 1) + L"\\" + tail;
        head = head.substr(0, slash);
        if (head.size() == 2 && head[1] == L':') head += L'\\';
    }
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

// The root an installed path belongs to by its name: below the data root when the data lives apart,
// else the application directory.
const std::wstring& RootForName(const std::wstring& installed) {
    const RunRoots& r = Roots();
    if (!EqualsNoCase(r.dataRootName, r.appDirName) && StartsWithNoCase(installed, r.dataRootName)) return r.dataRoot;
    return r.appDir;
}


[[noreturn]] void StopRedirected(const std::wstring& path) {
    const RunContext& c = Run();
    ShowMessage(FormatText(L"resREDIRECTED", {{L"|1", WithoutSeparator(path)}}), kStyleOK + kIconStop, c.settings.SetupTitle);
    ExitUpdate(ExitWindow(), ExitReason::Failed);
    // The exit ends the program inside the call; nothing after it may act on the path.
    EndProgram(static_cast<int>(ExitReason::Failed));
}

// A directory that the update writes into: when it is there, it must lead to a place under the root.
bool LeadsOutOfRoot(const std::wstring& dir, const std::wstring& rootFinal) {
    OpenedObject o = OpenObject(dir, OpenFor::Inspecting);
    return JudgeOpened(o, rootFinal) == PlaceVerdict::LeadsOut;
}

}  // namespace

RunRoots& Roots() { return PerRun<RunRoots>(); }

std::wstring RunRoots::InstalledRootOf(const std::wstring& finalPath) const {
    if (!dataRoot.empty() && IsPathWithin(finalPath, dataRoot)) return dataRoot;
    if (!appDir.empty() && IsPathWithin(finalPath, appDir)) return appDir;
    return {};
}

std::wstring RunRoots::BackupRootOf(const std::wstring& finalPath) const {
    for (const std::wstring& b : backups)
        if (IsPathWithin(finalPath, b)) return b;
    return {};
}

bool SettleRoots(const UpdatePlaces& places, std::wstring& redirected) {
    RunRoots& r = Roots();
    r = RunRoots{};
    r.appDirName = places.appDir;
    r.dataRootName = places.dataRoot;
    for (const std::wstring* root : {&places.appDir, &places.dataRoot}) {
        // A root in a place the user can write could have been swapped for a link to anywhere.
        if (IsReparsePointAt(*root)) {
            redirected = *root;
            return false;
        }
    }
    r.appDir = FinalPathOfDirectory(places.appDir);
    r.dataRoot = EqualsNoCase(places.dataRoot, places.appDir) ? r.appDir : FinalPathOfDirectory(places.dataRoot);
    if (r.appDir.empty()) {
        redirected = places.appDir;
        return false;
    }
    if (r.dataRoot.empty()) {
        redirected = places.dataRoot;
        return false;
    }
    return true;
}

bool AddBackupRoot(const std::wstring& dir) {
    OpenedObject o = OpenObject(dir, OpenFor::Inspecting);
    if (!o.Valid() || !(o.attributes & FILE_ATTRIBUTE_DIRECTORY) || IsReparsePointAt(dir)) return false;
    if (Roots().InstalledRootOf(o.finalPath).empty()) return false;
    Roots().backups.push_back(o.finalPath);
    return true;
}

void CheckPlacesBeforeUpdate(const UpdatePlaces& places) {
    std::wstring redirected;
    if (!SettleRoots(places, redirected)) StopRedirected(redirected);
    const RunRoots& r = Roots();
    // Every directory of the data tree on the way down, each judged by itself: a link that stays
    // inside the root is the user's own arrangement.
    for (const DataType& type : kDataTypes) {
        std::wstring sub = type.Subdir;
        const bool appRow = sub.empty();
        const std::wstring& base = appRow ? places.appDir : places.dataRoot;
        const std::wstring& rootFinal = appRow ? r.appDir : r.dataRoot;
        for (size_t slash = sub.find(L'\\'); slash != std::wstring::npos; slash = sub.find(L'\\', slash + 1)) {
            const std::wstring dir = base + sub.substr(0, slash);
            if (LeadsOutOfRoot(dir, rootFinal)) StopRedirected(dir);
        }
    }
    // The files the run replaces or deletes in the application directory before the data update.
    for (const wchar_t* name : {L"NOTE.TXT"}) {
        const std::wstring path = places.appDir + name;
        if (LeadsOutOfRoot(path, r.appDir)) StopRedirected(path);
    }
}

InstalledFile OpenInstalledFile(const std::wstring& installed, bool forReading, const OpenedObject* heldDir) {
    InstalledFile f;
    const std::wstring& root = RootForName(installed);
    f.object = OpenObject(installed, forReading ? OpenFor::Reading : OpenFor::Inspecting);
    if (f.object.Valid()) {
        f.verdict = root.empty() ? PlaceVerdict::LeadsOut : JudgeOpened(f.object, root);
        return f;
    }
    if (f.object.Missing()) {
        // A new file goes where its directory really is.
        const std::wstring dir = installed.substr(0, installed.find_last_of(L'\\') + 1);
        bool out = root.empty();
        if (!out && heldDir && heldDir->Valid()) out = JudgeOpened(*heldDir, root) == PlaceVerdict::LeadsOut;
        else if (!out) out = JudgeOpened(OpenObject(dir, OpenFor::Inspecting), root) == PlaceVerdict::LeadsOut;
        f.verdict = out ? PlaceVerdict::LeadsOut : PlaceVerdict::Missing;
        return f;
    }
    // Held by another program: whether it leads out can still be told without reading it.
    OpenedObject look = OpenObject(installed, OpenFor::Inspecting);
    f.verdict = JudgeOpened(look, root) == PlaceVerdict::LeadsOut ? PlaceVerdict::LeadsOut : PlaceVerdict::Unknown;
    return f;
}

bool DirectoryLeadsOut(const std::wstring& dir, const OpenedObject& opened) {
    const std::wstring& root = RootForName(dir);
    return opened.Valid() && (root.empty() || JudgeOpened(opened, root) == PlaceVerdict::LeadsOut);
}

void ReportRedirected(const std::wstring& path) {
    const RunContext& c = Run();
    if (c.progress.SkipFailedFiles) return;
    ShowMessage(FormatText(L"resREDIRECTED", {{L"|1", WithoutSeparator(path)}}), kStyleOK + kIconExclamation,
                c.settings.SetupTitle);
}

bool DeleteFileWithin(const std::wstring& path, const std::wstring& dir) {
    const std::wstring rootFinal = FinalPathOf(dir);
    if (rootFinal.empty()) return false;
    OpenedObject o = OpenObject(path, OpenFor::Deleting);
    if (JudgeOpened(o, rootFinal) != PlaceVerdict::Inside) return false;
    return DeleteThroughHandle(o.handle.Get());
}
