// The check right after the language choice: without its file the run cannot say anything in the
// user's language, so this message is the program's own, in the language of the file's extension.
// A file that is there but holds no usable texts (junk, empty, the wrong encoding, keys missing) is
// as good as none: the run would come up with blank boxes and unlabelled buttons.
#include <exception>

#include "driver/RunContext.h"
#include "driver/RunExit.h"
#include "platform/CaseRules.h"
#include "platform/Messages.h"
#include "platform/RunError.h"
#include "platform/Paths.h"
#include "text/ProfileText.h"
#include "text/Text.h"

namespace {

struct MissingFileTexts {
    const wchar_t* firstLine;
    const wchar_t* lastLine;
    const wchar_t* titleSuffix;
};

const MissingFileTexts kEnglish{L"The language file", L"does not exist! Setup will be terminated !",
                                L" Setup1 Fatal Error"};
const MissingFileTexts kGerman{L"Die sprachenabh\u00e4ngige Datei", L"ist nicht vorhanden! Setup wird beendet !",
                               L" Setup1 Schwerer Fehler"};
const MissingFileTexts kFrench{L"Impossible d'ouvrir le fichier:",
                               L"Une erreur d'installation inattendue s'est produite!", L" Setup1 Erreur Fatal"};

// Russian has no text of its own here: English is the one the Russian user is likeliest to read.
const MissingFileTexts& TextsFor(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    std::wstring ext = ToLower(dot == std::wstring::npos ? path : path.substr(dot + 1));
    if (ext == L"ger") return kGerman;
    if (ext == L"fra") return kFrench;
    return kEnglish;
}

void CheckOrEnd() {
    RunContext& ctx = Ctx();
    const MissingFileTexts& texts = TextsFor(ctx.LanguageFilePath);
    bool usable = IsNormalFilePresent(ctx.LanguageFilePath);
    if (usable) {
        LoadLanguageTexts();
        usable = AreLanguageTextsUsable();
    }
    if (!usable) {
        std::wstring prompt =
            std::wstring(texts.firstLine) + L"\r\n" + ctx.LanguageFilePath + L"\r\n" + texts.lastLine;
        std::wstring title = ctx.ProductName + texts.titleSuffix;
        DefaultBeep();
        ShowPlainMessageBox(prompt, kStyleOK, title);
        ExitUpdate(ctx.MainWindow, ExitReason::Silent);
    }
    ctx.MessageTitle = FormatText(L"resSETMSG");
}

}  // namespace

const std::vector<const wchar_t*>& RequiredTextKeys() {
    static const std::vector<const wchar_t*> keys = {
        L"resACCESSVIOLATION", L"resALLOCUNIT", L"resASKEXIT", L"resBTNCANCEL", L"resBTNCHGDIR", L"resBTNCHGDRV",
        L"resBTNEXIT", L"resBTNINSTALLNOW", L"resBTNOK", L"resBTNTOOLTIPBEGIN", L"resBUFFTOOSMALL",
        L"resCANNOTCREATE", L"resCANNOTDELETE", L"resCANNOTREADDST", L"resCANNOTREADSRC", L"resCANNOTRENAME",
        L"resCANRUN", L"resCANTCOPYLOG", L"resCANTCOPYPATHTOOLONG", L"resCANTOPEN", L"resCANTREADUNC",
        L"resCANTWRITE", L"resCBXDESKTOPICON", L"resCHANGEDIR", L"resCHECKUNC", L"resCHOOSENEWDEST", L"resCREATE",
        L"resDESTDIR", L"resDESTPROMPT", L"resDIRINVALID", L"resDIRINVNAME", L"resDIRSPECIFIED", L"resDISKSPACE",
        L"resDISKSPCERR", L"resDRVCHK", L"resDRVREAD", L"resERROR", L"resEULAACCEPT", L"resEULADENY",
        L"resEULAREAD", L"resFILEFOUND", L"resFRMDIRECTORY", L"resINCOMPLETE", L"resINSTTO", L"resINTERRUPTED",
        L"resINUSE", L"resKESTROVAL", L"resLBLAVAIL", L"resLBLBEGIN", L"resLBLDESTFILE", L"resLBLDIRS",
        L"resLBLDRIVE", L"resLBLDRIVES", L"resLBLNEEDED", L"resLBLNOSPACE", L"resLBLPATH", L"resLBLREQUIRED",
        L"resLBLRUNNING", L"resLOG_FILECOPIED", L"resLOG_FILEUPTODATE", L"resLOG_UPDATEOUT", L"resNEXTFILE",
        L"resNOINSTALL", L"resNOSETUPLST", L"resNOTEXIST", L"resNT4WithoutSP2", L"resOUTOFMEMORY",
        L"resOUTOFSPACE", L"resPLEASEWAIT", L"resPROGMAN", L"resPROGRAMMANAGER", L"resQUITNOW", L"resQUITSETUP",
        L"resSAMEASSRC", L"resSEARCHFOR", L"resSETMSG", L"resSETUP", L"resSHARINGVIOLATION", L"resSPECDEST",
        L"resSPECNODEST", L"resSTILLWITHINACTION", L"resSTOPSEARCH", L"resSUCCESS", L"resTEMPDRIVE",
        L"resUNEXPECTED", L"resWELCOME", L"resWRITEPROT",
    };
    return keys;
}

bool AreLanguageTextsUsable() {
    const RunContext& c = Ctx();
    if (!c.LanguageTexts || !c.LanguageTexts->HasSection(L"message")) return false;
    for (const wchar_t* key : RequiredTextKeys())
        if (!c.LanguageTexts->HasKey(L"message", key)) return false;
    return true;
}

void CheckLanguageFile() {
    try {
        CheckOrEnd();
    } catch (const std::exception&) {
        // RunError is one of these. The end of the program itself is not an exception of this kind,
        // so an ending run passes straight through.
        ShowMessage(L"An error occurred while initializing string resources used by Setup.", kIconStop, L"");
        ExitUpdate(Ctx().MainWindow, ExitReason::Failed);
    }
}
