#pragma once
// What the scenarios know about KUpdate itself: the medium's files, the language buttons, how its
// windows are recognised, and the expected texts built from the language file on the medium.
#include "IniFile.h"
#include "Scenario.h"

#include <map>
#include <string>
#include <vector>

namespace kud {
namespace ku {

const wchar_t* const kLanguageDialogCaption = L"Kestroval Update";
const wchar_t* const kMainWindowClass = L"KUpdateMain";
const wchar_t* const kDialogClass = L"#32770";
const wchar_t* const kProductName = L"Kestroval";

// Waits, in milliseconds. The first window of a run under a fresh Wine prefix takes a few seconds.
const DWORD kFirstWindowMs = 30000;
const DWORD kWindowMs = 15000;
const DWORD kExitMs = 15000;

struct LanguageButton {
    const wchar_t* name;  // the control's name in the language dialog
    int id;
    const wchar_t* text;
    const wchar_t* languageFile;
};

const std::vector<LanguageButton>& LanguageButtons();
const LanguageButton& ButtonNamed(const std::wstring& name);  // fails for an unknown name

// The update medium as the program sees it (for example D:\).
class Medium {
public:
    explicit Medium(std::wstring root);
    const std::wstring& Root() const { return root_; }
    std::wstring Path(const std::wstring& relative) const { return root_ + relative; }
    std::wstring SetupListPath() const { return Path(L"SETUP.LST"); }
    // The same path as the program may build it: the source directory with a backslash always appended,
    // which doubles the backslash at the root of a drive.
    std::vector<std::wstring> PathSpellings(const std::wstring& relative) const;

    std::wstring SetupValue(const std::wstring& key) const;  // section [Setup] of SETUP.LST
    // Text of a key of section [message] of a language file; fails when the file cannot be read. Each
    // file is read once, so the expected texts stay known when a scenario takes the file away mid-run.
    std::wstring Text(const std::wstring& languageFile, const std::wstring& key) const;
    std::wstring Titled(const std::wstring& languageFile, const std::wstring& key) const;  // |1 = Title
    std::wstring SetupTitle(const std::wstring& languageFile) const;

private:
    std::wstring root_;
    mutable std::map<std::wstring, IniFile> languageFiles_;
};

struct ExpectedMessage {
    std::wstring what;                 // "question A" etc., for the failure text
    std::vector<std::wstring> texts;   // accepted texts (usually one)
    std::wstring title;
    bool checkTitle = true;
    std::vector<int> buttons;          // IDs, in order
    int defaultButton = 0;             // 0: not checked
    int icon = -1;                     // -1 not checked, 0 none, 1 shown
    int iconStyle = 0;                 // MB_ICONHAND etc.: which icon it must be; 0 not checked
    bool result = false;               // the program's result window rather than a message box
    int exitCode = -1;                 // a final message: the process's exit code after it; -1 not checked
};

// Waits for the message box and checks text, title, buttons, default button and icon.
MessageBoxInfo ExpectMessage(Context& ctx, const ExpectedMessage& expected, DWORD timeoutMs = kWindowMs);
// Checks a message box already waited for, whose expected text can only be known once it is up.
void CheckMessage(const MessageBoxInfo& box, const ExpectedMessage& expected);

HWND WaitLanguageDialog(Context& ctx);
// Clicks the language; on a medium without MEDIUM.SIG it then answers the program's question about it
// with Yes, unless the row's arguments say --unsigned ask.
void ChooseLanguage(Context& ctx, HWND dialog, const LanguageButton& button);
// The texts the question about an unsigned medium may have (|1 = the medium's directory).
std::vector<std::wstring> UnsignedQuestionTexts(const Medium& medium, const std::wstring& languageFile);
// Waits for that question and answers it (IDYES, IDNO); false, with nothing answered, when the medium
// is signed, the language has no such question or another message came instead.
bool AnswerUnsignedQuestion(Context& ctx, const LanguageButton& button, int answer);
HWND WaitMainWindow(Context& ctx, const std::wstring& caption);
HWND WaitWelcomeDialog(Context& ctx, const std::wstring& caption);
// A window of the program with exactly this caption and a child of this ID.
HWND WaitDialogWith(Context& ctx, const std::wstring& caption, int childId, DWORD ms, const std::wstring& what);

}  // namespace ku
}  // namespace kud
