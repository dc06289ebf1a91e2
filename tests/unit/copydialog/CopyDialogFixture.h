#pragma once
// The copy dialog on the screen, with a language file, scripted boxes and a catchable end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "wizard/StatusBar.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

class CopyDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareRun(dir,
                   L"resLBLDESTFILE=Destination file:\r\n"
                   L"resBTNCANCEL=&Cancel\r\n"
                   L"resASKEXIT=Quit the update?\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\n"
                   L"resCANRUN=Run it again later.\r\n",
                   L"Kestroval", L"Kestroval Data Setup", L"");
        RunContext& c = TestRun();
        ShowCopyDialog();
        dialog = c.windows.CopyDialog;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { CloseCopyDialog(); }

    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::wstring Text(HWND w) const {
        wchar_t text[1024] = {};
        GetWindowTextW(w, text, 1024);
        return text;
    }

    ScratchDir dir;
    ScriptedSeam seam;
    CatchProgramEnd catchEnd;
    HWND dialog = nullptr;
};
