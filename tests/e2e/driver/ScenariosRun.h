#pragma once
// What the scenarios of a whole update run share: the installation they make inside the prefix before
// the program starts, the windows and messages of the run with their expected texts, and the checks of
// the installed tree afterwards.
#include "FileChecks.h"
#include "KUpdate.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kud {
namespace run {

using namespace ku;

const wchar_t* const kEnglishFile = L"kupdata.eng";
// Where the program looks for the application when no App Paths entry names it.
const wchar_t* const kDefaultAppDir = L"C:\\Program Files\\Kestroval\\";
// Copies of the data tree before compression and of the stub executables, put there by run-scenario.sh.
const wchar_t* const kSourceData = L"C:\\e2e\\source-data\\";
const wchar_t* const kStubs = L"C:\\e2e\\stubs\\";

// ---- files ----

std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
void MakeDirs(const std::wstring& dir);
// Names of the files directly in dir whose name ends in ext (letter case ignored).
std::vector<std::wstring> FilesOf(const std::wstring& dir, const std::wstring& ext);
std::wstring BaseName(const std::wstring& name);  // up to the first dot
std::wstring DocumentsFolder();  // the user's documents folder, with a trailing backslash

// One row of the data update: a file type of one directory ("" for the application directory itself).
struct DataRow {
    int row;
    const wchar_t* subdir;
    const wchar_t* installed;
    const wchar_t* onMedium;
};
const std::vector<DataRow>& DataRows();

// ---- the installation ----

struct InstallPlan {
    std::wstring appDir = kDefaultAppDir;  // with a trailing backslash
    bool appPaths = true;                  // the App Paths entry names appDir's KSTRVFW.EXE
    std::wstring stub;                     // stand-in for KSTRVFW.EXE: a stub's name, empty for the utility itself
    bool sibling = true;                   // VR_AUX.EXE beside it
    bool dataInDocuments = false;          // kstrvfw.set and the data tree in <documents>\Kestroval\.
};

struct Installation {
    InstallPlan plan;
    std::wstring dataRoot;
    // Older editions written before the run: installed path -> content, and the row each belongs to.
    std::map<std::wstring, std::string> old;
    std::map<std::wstring, int> oldRow;
    std::wstring ownFile;  // a data file of the user's own, which no row names
    std::string ownContent;
};

// Writes the application, the sibling tool, an older edition of the first medium file of every row, a
// file of the user's own, update.log and (when asked) the App Paths entry.
Installation MakeInstallation(Context& ctx, const InstallPlan& plan);

// ---- the run ----

// The expected installed version, for example "3.6.0.12".
struct Version {
    int major = 0, minor = 0, third = 0, build = 0;
    static Version Parse(const std::wstring& text);
    float Value() const { return static_cast<float>(major) + static_cast<float>(minor) / 10.0f; }
    bool Old() const { return Value() <= 3.6f; }
    // The version as the main window's caption writes it: a blank, the shortest form of the value, ".0."
    // and the build ("3.6.0.12" gives " 3.6.0.12", a version that cannot be read " 0.0.0").
    std::wstring CaptionText() const;
    std::wstring ValueText() const;  // " 2.5": the placeholder of resLOG_UPDATEOUT
};

class Run {
public:
    explicit Run(Context& ctx);

    Context& ctx;
    Medium medium;
    // The language button the run chooses (--language NAME, default usengl) and its file.
    const LanguageButton& language;
    std::wstring title;  // the setup title: caption of every dialog and title of most messages
    HWND main = nullptr;

    std::wstring Text(const std::wstring& key) const { return medium.Text(language.languageFile, key); }
    std::wstring Titled(const std::wstring& key) const { return medium.Titled(language.languageFile, key); }

    // Starts the program, chooses the run's language and leaves the welcome dialog with OK.
    void StartToWelcomeOk();
    HWND WaitDialog(const std::wstring& caption, int childId, DWORD ms, const std::wstring& what);
    HWND WaitBegin(const std::wstring& what = L"the begin dialog");
    std::wstring MainCaption() const;
    // Scrolls the agreement to its end and accepts or declines it.
    void Agreement(bool accept);
    // Waits until the control shows a text for which `done` holds; returns that text.
    std::wstring WaitControlText(HWND window, int id, DWORD ms, const std::wstring& what,
                                 const std::function<bool(const std::wstring&)>& done);

    ExpectedMessage QuestionA() const;
    // The quit question once data files have changed: they would be left partly updated, and with the
    // backup the undo will be offered.
    ExpectedMessage QuestionQuitChanged(bool backup) const;
    ExpectedMessage QuestionB() const;
    ExpectedMessage MessageI() const;
    ExpectedMessage MessageF() const;
    ExpectedMessage MessageS() const;
    // A final message, answered with OK, after which the program must end.
    void EndsWith(const ExpectedMessage& message, DWORD waitMs = kWindowMs);
    // The same for a final message already waited for.
    void EndsWith(const MessageBoxInfo& box, const ExpectedMessage& message);
};

ExpectedMessage Message(const std::wstring& what, const std::wstring& text, const std::wstring& title,
                        std::vector<int> buttons, int defaultButton, int icon);

// TMP on a network share: the message that the free space of "\\:" cannot be read, answered OK, and the
// disk space dialog with its one row, checked text by text. Returns the dialog.
HWND FreeSpaceUnreadable(Run& run);
// The search dialog finds the application in appDir and the user accepts the first hit (atHit, when
// given, is called with the dialog just before).
void AcceptSearchHit(Run& run, const std::wstring& appDir, const std::function<void(HWND)>& atHit = nullptr);

// Every visible window of the program, logged and named on one line (message boxes with their text).
std::wstring VisibleWindows(Context& ctx);

// The platform's description of an error, as FormatMessage gives it, without the line break at its end.
std::wstring SystemText(DWORD error);

// ---- checks of the installed tree ----

struct Expectation {
    bool propell = true;  // row 11 runs
    bool sibling = true;  // rows 12 to 14 run
    bool backup = false;  // replaced files saved in BACKUP00
    // Installed files the run must not have updated: lower-case path -> the content they keep. Their
    // backups are the scenario's to check.
    std::map<std::wstring, std::string> kept;
    // BACKUPnn directories of earlier runs are there: the scenario checks them itself.
    bool olderBackups = false;
    // Medium files left out of the check, by name: device names (COM1.txt), whose installed path would
    // open the device rather than a file.
    std::vector<std::wstring> leftOut;
};

// Every medium file of a row that ran (but one under a device name, which is no file) is installed where the row puts it (rows 1 and 2 into the
// application directory, the others below the data root), with the content of the data file before
// compression; the files of rows that did not run are untouched; replaced files are in BACKUP00 when a
// backup was asked for, and there is no backup directory otherwise; NOTE.TXT is the agreement; update.log
// is gone; the user's own file is unchanged.
void CheckUpdatedTree(Context& ctx, const Installation& inst, const Expectation& e);
// The content the medium's file of the row should have once installed.
std::string InstalledContent(Context& ctx, const DataRow& r, const std::wstring& mediumName);


// ---- runs that end in the middle of the data update ----

// The copy dialog shows a file of the generated pictures (gen=data/pictures/bulk.jpg:N).
bool InBulk(const std::wstring& text);
// A run ended during the pictures (row 10): the rows before are installed, the pictures in part,
// nothing after them is touched.
void CheckStoppedInPictures(Context& ctx, const Installation& inst, const std::wstring& shown);
// The medium files that are installed with their new content at this moment: while the program waits
// in its closing question, the data files the run has changed (every one differed before it).
size_t UpdatedDataFiles(Context& ctx, const Installation& inst);

// The installation's files that differ from the snapshot, as the manifest names them, sorted.
std::vector<std::wstring> ChangesSince(const TreeManifest& before, const std::wstring& dir);
// The directories below root, relative and in lower case, the backup left out.
std::set<std::wstring> DirsOf(const std::wstring& root);
// Every file of the installation as it was, by size and hash, the backup and the two changes outside
// the data update (NOTE.TXT installed, update.log deleted) apart; and every directory.
void CheckAsBefore(Context& ctx, const TreeManifest& before, const std::set<std::wstring>& dirsBefore,
                   const std::wstring& app);
// The begin dialog left with Install, the backup option ticked or not.
void BeginWithBackup(Run& run, bool backup);
// Message S and, when files were left out, the list the user needs to finish the job.
ExpectedMessage SuccessWithList(const Run& run, const std::vector<std::wstring>& notUpdated);
// The question about a file that could not be updated: Abort, Retry, Ignore.
ExpectedMessage FileQuestion(const Run& run, const std::wstring& text);
// Ignore, then Yes to the warning that later failing files are skipped without asking.
void IgnoreWithWarning(Run& run, const std::wstring& questionText);
// Message I of a run without backup that ended after changing data files: resPARTIAL with their count
// first. Waits for it, checks it, answers it and expects the end.
void EndsPartlyUpdated(Context& ctx, Run& run, const Installation& inst);

// With --old-language yes, cuts the chosen language file on the medium down to the keys the first
// version of the program knew, as a file made back then holds them (the row's medium has no MEDIUM.SUM,
// which would name the file as damaged). Call before the Run is made: it reads the file.
void MakeLanguageFileOld(Context& ctx);

}  // namespace run
}  // namespace kud
