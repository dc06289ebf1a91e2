#pragma once
// Every question and message of the run passes through one seam, so tests can script the answers
// and record what was asked. The real seam shows platform message boxes.
#include <windows.h>
#include <string>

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
// platform boxes shown directly, and the recorder tells tests which is which.
enum class BoxKind { Message, Plain };

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) = 0;
    virtual void Beep() = 0;
};

// Installs a seam for tests; nullptr restores the real message boxes.
void SetMessageSeam(MessageSeam* seam);

// The message box every operation uses: the pointer shows the normal arrow while the box is up and
// is put back afterwards. Returns the platform's button number.
int ShowMessage(const std::wstring& text, int style, const std::wstring& title);
// A plain platform message box, used where the program shows one directly.
int ShowPlainMessageBox(const std::wstring& text, int style, const std::wstring& title);
// The platform's default beep.
void DefaultBeep();
