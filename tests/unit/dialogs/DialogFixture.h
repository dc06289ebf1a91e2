#pragma once
// The common ground of the dialog tests: an empty run record with the line breaks and titles start-up
// would have set, a small English language file, scripted answers and a throwing end of program.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ui/Form.h"
#include "runstate/RunContext.h"
#include "runstate/RunContextForTests.h"

inline const wchar_t* kDialogLanguageFile =
    L"[message]\r\n"
    L"resFONTNAME=Tahoma\r\nresFONTNAMEBACKUP1=Arial\r\nresFONTSIZE=8\r\nresFONTBOLD=False\r\n"
    L"resASKEXIT=Do you really want to quit the update?\r\n"
    L"resINTERRUPTED=The |1 update was interrupted.\r\nresCANRUN=Run the |1 update again later.\r\n"
    L"resBTNOK=OK\r\nresBTNEXIT=E&xit\r\nresBTNCANCEL=Cancel\r\n"
    L"resWELCOME=Welcome to the |1 update!\r\n"
    L"resLBLRUNNING=Before you continue, please close Kestroval and any other program that may use its data "
    L"files.\r\n"
    L"resLBLBEGIN=Click the large button to start updating the Kestroval data.\r\n"
    L"resBTNTOOLTIPBEGIN=Start the update\r\n"
    L"resSPECDEST=The |1 files will be installed in the directory shown below.\r\n"
    L"resSPECNODEST=The |1 files will be installed in your Kestroval directory.\r\n"
    L"resCBXDESKTOPICON=&Back up the files that will be replaced\r\n"
    L"resFRMDIRECTORY=Destination Directory\r\nresBTNCHGDIR=Change &Directory...\r\n"
    L"resCHANGEDIR=Change Destination Directory\r\n"
    L"resDESTPROMPT=Type the path of the directory in which Kestroval is installed.\r\n"
    L"resLBLPATH=&Path:\r\nresLBLDIRS=&Directories:\r\nresLBLDRIVES=Dri&ves:\r\n"
    L"resDESTDIR=The following destination directory does not exist:\r\n"
    L"resCREATE=It will be created when the files are installed. Use it?\r\n"
    L"resDIRSPECIFIED=The directory you specified:\r\nresDIRINVALID=This is not a valid directory.\r\n"
    L"resDIRINVNAME=Invalid Directory\r\n"
    L"resSAMEASSRC=This directory lies inside the update medium.\r\n"
    L"resDRVREAD=The drive cannot be read. Path:\r\nresDRVCHK=Make sure that the drive is ready.\r\n"
    L"resCANTREADUNC=The network path |1 cannot be read.\r\nresCHECKUNC=Check the share.\r\n"
    L"resLBLNOSPACE=There is not enough free disk space on this drive:\r\n"
    L"resLBLDRIVE=Drive\r\nresLBLREQUIRED=Required\r\nresLBLAVAIL=Available\r\nresLBLNEEDED=Still Needed\r\n"
    L"resBTNCHGDRV=&Change Drive\r\nresBTNINSTALLNOW=&Install Now\r\n"
    L"resTEMPDRIVE=Temporary Directory\r\n"
    L"resDISKSPCERR=The free disk space could not be determined. Drive:\r\n"
    L"resDISKSPACE=Checking the disk space, please wait...\r\n";

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The constant starts with its own "[message]" line.
        PrepareRun(dir, std::wstring(kDialogLanguageFile).substr(11), L"Kestroval data", L"Kestroval data Update",
                   L"Kestroval Update Message");
        RunContext& c = TestRun();
        // The medium lies apart from every directory the tests choose as destination.
        c.settings.SourceDir = dir / L"medium\\";
        CreateDirectoryW(c.settings.SourceDir.c_str(), nullptr);
        c.destination.InstallDir = dir / L"Kestroval\\";
        CreateDirectoryW(c.destination.InstallDir.c_str(), nullptr);
    }

    ScratchDir dir;
    ScriptedSeam seam;
    CatchProgramEnd catcher;
};

// Twips go through whole pixels (15 twips each at 96 dpi): positions agree within one pixel.
inline int OnePixel(const Form& form) { return 1440 / form.Dpi() + 1; }
