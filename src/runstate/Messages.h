#pragma once
// Every question and message of the run passes through one seam, so tests can script the answers
// and record what was asked. The real seam shows platform message boxes.
#include <windows.h>
#include <string>
#include <vector>

// Message-box style numbers and answers, as the platform defines them.
enum : int {
    kStyleOK = 0, kStyleOKCancel = 1, kStyleAbortRetryIgnore = 2, kStyleYesNo = 4, kStyleRetryCancel = 5,
    kIconStop = 16, kIconQuestion = 32, kIconExclamation = 48, kIconInformation = 64, kDefaultButton2 = 256,
};
// The combined styles of the run's questions.
enum : int {
    kQuestionYesNoDefaultNo = kIconQuestion | kStyleYesNo | kDefaultButton2,
    kExclamationAbortRetryIgnore = kIconExclamation | kStyleAbortRetryIgnore | kDefaultButton2,
    kExclamationRetryCancel = kIconExclamation | kStyleRetryCancel,
};
enum : int { kAnswerOK = 1, kAnswerCancel = 2, kAnswerAbort = 3, kAnswerRetry = 4, kAnswerIgnore = 5,
             kAnswerYes = 6, kAnswerNo = 7 };

// How a box is shown. Most go through ShowMessage (pointer handling, no owner quirks); a few are plain
// platform boxes shown directly; a result is the program's own window with a list. The recorder tells
// tests which is which.
enum class BoxKind { Message, Plain, Result };

// An end of the run with a list of files: the message above the list, every entry of it (a message box
// grows past the screen with a few dozen paths), and what to do about them below it.
struct ResultBox {
    std::wstring text;
    std::vector<std::wstring> list;
    std::wstring after;  // may be empty
    int icon = 0;        // kIconInformation, kIconExclamation or kIconStop
    std::wstring title;
};
// A result as one text: the message, each entry on a line of its own, then what follows the list
// after a blank line. What a recording seam sees, and what a plain box shows where no window can be.
std::wstring FlattenedResult(const ResultBox& box);

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) = 0;
    // A result; a seam that does not show one itself is asked it as a box of kind Result, flattened.
    virtual int ShowResult(const ResultBox& box) { return Ask(BoxKind::Result, FlattenedResult(box), box.icon, box.title); }
    virtual void Beep() = 0;
};

// Installs a seam for tests; nullptr restores the real message boxes.
void SetMessageSeam(MessageSeam* seam);

// The window the real seam shows a result in: the dialogs provide it, since this layer cannot reach
// them. Returns the button that closed it. Without one (or when it cannot be shown) a message box.
using ResultWindow = int (*)(const ResultBox& box);
void SetResultWindow(ResultWindow window);
// Called before every box of whatever kind is shown: the copy dialog brings its label up to the file
// the box is about, which it otherwise shows only every few files.
using BeforeBox = void (*)();
void SetBeforeBox(BeforeBox before);
// Shows a result with the pointer handling of ShowMessage; returns kAnswerOK.
int ShowResult(const ResultBox& box);

// The message box every operation uses: the pointer shows the normal arrow while the box is up and
// is put back afterwards. Returns the platform's button number.
int ShowMessage(const std::wstring& text, int style, const std::wstring& title);
// A plain platform message box, used where the program shows one directly.
int ShowPlainMessageBox(const std::wstring& text, int style, const std::wstring& title);
// The platform's default beep.
void DefaultBeep();
