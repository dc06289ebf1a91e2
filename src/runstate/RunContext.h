#pragma once
// The run's state, split by how long each part lives and who writes it. Everyone reads the whole
// record through Run(); each part has one writer, which alone calls the part's ...ToWrite().
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileText;

// Read once at start-up (sequence/Startup), and fixed for the rest of the run.
struct RunSettings {
    std::wstring ProductName;
    std::wstring SourceDir;
    std::wstring SetupListPath;
    std::wstring LanguageFilePath;
    std::wstring LanguageFileName;
    std::wstring AgreementFileName;
    std::wstring MessageTitle;
    std::wstring AppTitle;
    std::wstring SetupTitle;
    std::wstring AppVersion;
    std::wstring AddSizes;
    std::wstring AppExe;
    bool ForceUseDefDir = false;
    // Line breaks.
    std::wstring LF;
    std::wstring LFLF;
    std::wstring CRLF;
};

// The language file as it was read once, right after its check, and the path it was read from
// (text/Text, the one reader of the file).
struct RunTexts {
    std::shared_ptr<const ProfileText> LanguageTexts;
    std::wstring LanguageTextsPath;
};

// Where the update goes, settled by the update sequence from what the dialogs and the search return.
struct RunDestination {
    std::wstring AppDir;
    std::wstring AppFolderName;
    std::wstring InstallDir;
    std::wstring DataRoot;
    bool OldAppVersion = false;
    bool SiblingInstalled = false;
    bool SkipBackup = false;
};

// What the disk-space check found (install/DiskSpace).
struct RunSpaceCheck {
    std::wstring TempDir;
    bool SpaceWarningAccepted = false;
};

// The licence agreement as its dialog shows it (wizard/FormEULA, which loads it).
struct RunAgreement {
    std::wstring AgreementText;
};

// The data update's progress and bookkeeping, written by the update itself (install/CopyInstall and
// dataupdate/); the exit reads it to say how far the run got and to clean up after it.
struct RunProgress {
    int32_t BytesDone = 0;
    int32_t BytesExpected = 0;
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
};

// Windows the exit path needs to close or focus, each published by the window itself.
struct RunWindows {
    HWND MainWindow = nullptr;
    HWND CopyDialog = nullptr;
};

struct RunContext {
    RunSettings settings;
    RunTexts texts;
    RunDestination destination;
    RunSpaceCheck space;
    RunAgreement agreement;
    RunProgress progress;
    RunWindows windows;

    // What a module keeps for the length of the run (PerRun below), by the address of its type's tag.
    std::unordered_map<const void*, std::shared_ptr<void>> moduleState;
};

// The single instance of the run, for reading.
const RunContext& Run();

// The writers, one for each part.
RunSettings& SettingsToWrite();        // sequence/Startup
RunTexts& TextsToWrite();              // text/Text
RunDestination& DestinationToWrite();  // sequence/Sequence
RunSpaceCheck& SpaceCheckToWrite();    // install/DiskSpace
RunAgreement& AgreementToWrite();      // wizard/FormEULA
RunProgress& ProgressToWrite();        // install/CopyInstall, dataupdate/
RunWindows& WindowsToWrite();          // sequence/MainWindow, wizard/frmCopy

// Tests start every case from an empty record, module state included.
void ResetRunContext();

namespace runstate_detail {
std::unordered_map<const void*, std::shared_ptr<void>>& ModuleState();
}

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
    std::shared_ptr<void>& slot = runstate_detail::ModuleState()[&PerRunTag<T>::id];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}
