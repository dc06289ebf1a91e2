#pragma once
// A run with a language file, scripted boxes and a catchable end, over a scratch folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dataupdate/Containment.h"
#include "dataupdate/DataUpdate.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareRun(dir,
                   L"resCANTWRITE=Cannot write\r\n"
                   L"resCANTOPEN=Cannot open\r\n"
                   L"resASKEXIT=Quit the update?\r\n"
                   L"resQUITNOW=Quitting now leaves the data partly updated.\r\n"
                   L"resQUITSETUP=Quit all the same?\r\n"
                   L"resINTERRUPTED=|1 was interrupted.\r\n"
                   L"resCANRUN=Run it again later.\r\n"
                   L"resLBLDESTFILE=Destination file:\r\n"
                   L"resBTNCANCEL=Cancel\r\n"
                   L"resLOG_FILECOPIED=copied\r\n"
                   L"resLOG_FILEUPTODATE=up to date\r\n"
                   L"resNOINSTALL=Not installed.\r\n"
                   L"resUNEXPECTED=Unexpected error.\r\n"
                   L"resWARNIGNORE=Ignoring may harm the installation.\r\n"
                   L"resSHARINGVIOLATION=Sharing violation.\r\n"
                   L"resOUTOFSPACE=Out of space on drive:\r\n"
                   L"resACCESSVIOLATION=Access violation.\r\n"
                   L"resBACKUPCOPYFAILED=Not saved as |1, so not replaced.\r\n"
                   L"resREDIRECTED=|1 leads elsewhere.\r\n"
                   L"resERROR=|1 failed.\r\n"
                   L"resNOBACKUPDIR=No new backup directory in |1. Go on without one?\r\n"
                   L"resNOBACKUPNODIR=|1 is not there yet: nothing to back up. Go on without a backup?\r\n",
                   L"Kestroval", L"Kestroval Setup", L"Kestroval");
        RunContext& c = TestRun();
        c.progress.BytesExpected = 1000000;
    }

    // The installation the run updates and the backup directory it made there, as the run's roots: the
    // update acts on nothing outside them.
    static void UseInstallation(const std::wstring& inst, const std::wstring& back = {}) {
        RunContext& c = TestRun();
        c.destination.AppDir = inst;
        c.destination.InstallDir = inst;
        c.destination.DataRoot = inst;
        SettledPlaces();
        if (!back.empty()) {
            ASSERT_TRUE(AddBackupRoot(back)) << "backup root " << std::string(back.begin(), back.end());
        }
    }

    // The places of the test's destination as the sequence hands them down, with their roots settled
    // as the check before the update settles them.
    static UpdatePlaces SettledPlaces(bool sibling = false) {
        UpdatePlaces places = PlacesOfTheRun(TestRun());
        places.sibling = sibling;
        std::wstring redirected;
        SettleRoots(places, redirected);
        return places;
    }

    static std::vector<std::wstring> ListedNames() {
        std::vector<std::wstring> names;
        for (size_t i = 1; i < FileList().size(); ++i) names.push_back(FileList()[i]);
        return names;
    }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    static bool DirExists(const std::wstring& path) {
        DWORD a = GetFileAttributesW(path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }

    ScratchDir dir;
    ScriptedSeam seam;
    CatchProgramEnd catchEnd;
};
