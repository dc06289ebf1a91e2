#pragma once
// Shared by the self-test app and the driver's self-test scenarios.

namespace kud {

const wchar_t* const kSelfTestCaption = L"KUDrive Self-Test";
const wchar_t* const kSelfTestQuestionTitle = L"Self-Test Question";

enum : int {
    kIdHello = 1001,  // default button; counts its clicks into kIdCount
    kIdDisabled = 1002,
    kIdKeep = 1003,   // check box, checked at start
    kIdLine = 1004,   // single-line edit; its text becomes the question
    kIdLines = 1005,  // read-only multi-line edit with more lines than fit
    kIdList = 1006,
    kIdCombo = 1007,
    kIdAsk = 1008,    // Yes/No/Cancel question; the process then exits with kExitAfterAnswer + answer
    kIdCount = 1009,
    kIdHang = 1010,   // the UI thread stops answering
};

const int kExitEscape = 2;
const int kExitAfterAnswer = 100;

}  // namespace kud
