#pragma once
// The one record of run state that every operation of the update reads and writes.
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>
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
};

// The single instance of the run.
RunContext& Ctx();
// Tests start every case from an empty record.
void ResetRunContext();
