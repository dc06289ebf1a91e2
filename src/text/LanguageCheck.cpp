// The check right after the language choice: without its file the run cannot say anything in the
// user's language, so this message is the program's own, in the language of the file's extension.
// A file that is there but holds no usable texts (junk, empty, the wrong encoding, the texts of the
// first screens missing) is as good as none: the run would come up with blank boxes and unlabelled
// buttons. A later text that an older file lacks comes from the program's built-in English ones.
#include <exception>

#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/CaseRules.h"
#include "runstate/Messages.h"
#include "platform/RunError.h"
#include "platform/Paths.h"
#include "core/ProfileText.h"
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
    // The texts of the welcome and the begin dialog and the titles, which every language file of the
    // program has ever held: a file without them is not one of ours (or not one at all). Requiring every
    // key would refuse the older files that work with the built-in texts.
    static const std::vector<const wchar_t*> keys = {
        L"resBTNEXIT", L"resBTNOK", L"resLBLBEGIN", L"resLBLRUNNING", L"resSETMSG", L"resSETUP", L"resWELCOME",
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
