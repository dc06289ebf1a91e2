#pragma once
// The one record of run state that every operation of the update reads and writes.
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileText;

struct RunContext {
    // Start-up.
    std::wstring ProductName;
    std::wstring SourceDir;
    std::wstring SetupListPath;
    std::wstring LanguageFilePath;
    // The language file as it was read once, right after its check, and the path it was read from.
    std::shared_ptr<const ProfileText> LanguageTexts;
    std::wstring LanguageTextsPath;
    std::wstring LanguageFileName;
    std::wstring AgreementFileName;
    std::wstring MessageTitle;
    std::wstring AppTitle;
    std::wstring SetupTitle;
    std::wstring AppVersion;
    std::wstring AddSizes;
    std::wstring AppExe;
    bool ForceUseDefDir = false;
    // Line breaks, built at start-up.
    std::wstring LF;
    std::wstring LFLF;
    std::wstring CRLF;

    // Locating and destination.
    std::wstring AppDir;
    std::wstring AppFolderName;
    std::wstring InstallDir;
    std::wstring DataRoot;
    bool OldAppVersion = false;
    bool SiblingInstalled = false;
    bool SkipBackup = false;

    // Progress.
    int32_t BytesDone = 0;
    int32_t BytesExpected = 0;

    std::wstring AgreementText;

    // Disk space.
    std::wstring TempDir;
    bool SpaceWarningAccepted = false;

    // Version-checked copy bookkeeping, cleaned up at exit.
    std::wstring InstallTempName;
    std::wstring InstallTempDir;
    bool IgnoreWarningShown = false;
    // The empty file the copy made under the name of a file it has not yet decided; gone at exit.
    std::wstring InstallPlaceholder;
    // The user agreed to the warning after Ignore: later files that fail are skipped without a word.
    bool SkipFailedFiles = false;
    // The installed paths of the files the run did not update, in the order they failed.
    std::vector<std::wstring> NotUpdated;
    // The data files the update has replaced or added so far; an unfinished end tells of them.
    int DataFilesChanged = 0;
    // BACKUPnn\UNDO.LST of the run's backup, the journal its changes are written into ahead; empty
    // when there is no backup, and then nothing can be undone.
    std::wstring UndoJournalPath;

    // Windows the exit path needs to close or focus.
    HWND MainWindow = nullptr;
    HWND CopyDialog = nullptr;

    // What a module keeps for the length of the run (PerRun below), by the address of its type's tag.
    std::unordered_map<const void*, std::shared_ptr<void>> moduleState;
};

// The single instance of the run.
RunContext& Ctx();
// Tests start every case from an empty record, module state included.
void ResetRunContext();

// The run's own instance of a module's state: made on first use and dropped with the run, so that no
// state of one run outlives it in a static of the module.
template <class T>
struct PerRunTag {
    static const char id;
};
template <class T>
const char PerRunTag<T>::id = 0;

template <class T>
T& PerRun() {
    std::shared_ptr<void>& slot = Ctx().moduleState[&PerRunTag<T>::id];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}
