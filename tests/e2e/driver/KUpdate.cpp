#include "KUpdate.h"

#include <algorithm>

#include "FileChecks.h"

#include "ui/ControlIds.h"
#include "Text.h"
#include "Transcript.h"

namespace kud {
namespace ku {

const std::vector<LanguageButton>& LanguageButtons() {
    static const std::vector<LanguageButton> buttons = {
        {L"usengl", IDC_LANSEL_USENGL, L"&English", L"kupdata.eng"},
        {L"francais", IDC_LANSEL_FRANCAIS, L"&Fran\u00E7ais", L"kupdata.fra"},
        {L"german", IDC_LANSEL_GERMAN, L"&Deutsch", L"kupdata.ger"},
        {L"ukengl", IDC_LANSEL_UKENGL, L"E&nglish", L"kupdata.eng"},
        {L"russian", IDC_LANSEL_RUSSIAN, L"&Russian", L"kupdata.rus"},
    };
    return buttons;
}

const LanguageButton& ButtonNamed(const std::wstring& name) {
    for (const LanguageButton& b : LanguageButtons())
        if (name == b.name)
            return b;
    Fail(L"no language button named " + Quoted(name));
}

Medium::Medium(std::wstring root) : root_(std::move(root)) {
    if (!root_.empty() && root_.back() != L'\\')
        root_ += L'\\';
}

std::vector<std::wstring> Medium::PathSpellings(const std::wstring& relative) const {
    std::vector<std::wstring> spellings{Path(relative)};
    if (root_.size() == 3 && root_[1] == L':')
        spellings.push_back(root_ + L"\\" + relative);
    return spellings;
}

std::wstring Medium::SetupValue(const std::wstring& key) const {
    IniFile ini;
    ini.Load(SetupListPath());
    return ini.Get(L"Setup", key);
}

std::wstring Medium::Text(const std::wstring& languageFile, const std::wstring& key) const {
    auto loaded = languageFiles_.find(languageFile);
    if (loaded == languageFiles_.end()) {
        IniFile file;
        if (!file.Load(Path(languageFile)))
            Fail(L"the language file " + Path(languageFile) + L" cannot be read by the driver");
        loaded = languageFiles_.emplace(languageFile, file).first;
    }
    const IniFile& ini = loaded->second;
    bool found = false;
    std::wstring text = ini.Get(L"message", key, &found);
    if (!found) {
        Log().Line(L"note: " + languageFile + L" has no key " + key);
        // The program has the template's English texts built in for a key its file lacks; the medium's
        // English file is the template's.
        if (!IEquals(languageFile, L"kupdata.eng"))
            return Text(L"kupdata.eng", key);
    }
    return text;
}

std::wstring Medium::Titled(const std::wstring& languageFile, const std::wstring& key) const {
    return ReplacePlaceholder(Text(languageFile, key), L"|1", SetupValue(L"Title"));
}

std::wstring Medium::SetupTitle(const std::wstring& languageFile) const { return Titled(languageFile, L"resSETUP"); }

MessageBoxInfo ExpectMessage(Context& ctx, const ExpectedMessage& expected, DWORD timeoutMs) {
    MessageBoxInfo box = ctx.WaitMessageBox(timeoutMs, expected.what);
    CheckMessage(box, expected);
    return box;
}

void CheckMessage(const MessageBoxInfo& box, const ExpectedMessage& expected) {
    Expect(box.isResult == expected.result,
           expected.what + (expected.result ? L": expected the result window, got a message box"
                                            : L": expected a message box, got the result window"));
    ExpectTextOneOf(expected.what + L" text", expected.texts, box.text);
    if (expected.checkTitle)
        ExpectText(expected.what + L" title", expected.title, box.title);
    std::vector<std::wstring> want, got;
    for (int id : expected.buttons)
        want.push_back(ButtonName(id));
    for (const MessageBoxButton& b : box.buttons)
        got.push_back(ButtonName(b.id));
    ExpectText(expected.what + L" buttons", Join(want, L", "), Join(got, L", "));
    if (expected.defaultButton)
        ExpectText(expected.what + L" default button", ButtonName(expected.defaultButton), ButtonName(box.defaultId));
    if (expected.icon >= 0)
        Expect(box.hasIcon == (expected.icon == 1),
               expected.what + (expected.icon ? L": expected an icon, the message box shows none"
                                              : L": expected no icon, the message box shows one"));
    if (expected.iconStyle)
        ExpectText(expected.what + L" icon", IconStyleName(expected.iconStyle), IconStyleName(MessageBoxIconStyle(box)));
}

namespace {
HWND WaitDialogHolding(Context& ctx, int controlId, const std::wstring& what, DWORD timeoutMs,
                       const std::wstring& caption) {
    WindowQuery q;
    q.cls = kDialogClass;
    q.childId = controlId;
    HWND h = ctx.WaitWindow(q, timeoutMs, what);
    std::wstring actual;
    ReadText(h, actual);
    ExpectText(what + L" caption", caption, actual);
    return h;
}
}  // namespace

HWND WaitLanguageDialog(Context& ctx) {
    return WaitDialogHolding(ctx, IDC_LANSEL_USENGL, L"the language dialog", kFirstWindowMs, kLanguageDialogCaption);
}

std::vector<std::wstring> UnsignedQuestionTexts(const Medium& medium, const std::wstring& languageFile) {
    std::vector<std::wstring> texts;
    for (const std::wstring& dir : medium.PathSpellings(L""))
        texts.push_back(ReplacePlaceholder(medium.Text(languageFile, L"resUNSIGNED"), L"|1", dir));
    return texts;
}

bool AnswerUnsignedQuestion(Context& ctx, const LanguageButton& button, int answer) {
    // Only a medium without a signature asks, and only in a language whose file has the question
    // (the stand-in program's media have none); a language file the program refuses ends the run
    // with its own message first, which is left to the scenario.
    const Medium medium(ctx.opt.medium);
    IniFile language;
    bool found = false;
    if (FileExists(medium.Path(L"MEDIUM.SIG")) || !language.Load(medium.Path(button.languageFile))) return false;
    language.Get(L"message", L"resUNSIGNED", &found);
    // A language file of an earlier version lacks the question's text: the program asks in English then.
    IniFile english;
    if (!found && english.Load(medium.Path(L"kupdata.eng"))) english.Get(L"message", L"resUNSIGNED", &found);
    if (!found) return false;
    ctx.Step(L"the question about the unsigned medium");
    MessageBoxInfo box = ctx.WaitMessageBox(kWindowMs, L"the question about the unsigned medium");
    const std::vector<std::wstring> texts = UnsignedQuestionTexts(medium, button.languageFile);
    if (std::find(texts.begin(), texts.end(), box.text) == texts.end()) {
        Log().Line(L"note: the message after the language choice is not the question about the unsigned medium");
        return false;
    }
    ExpectedMessage question;
    question.what = L"the question about the unsigned medium";
    question.texts = texts;
    question.title = medium.Text(button.languageFile, L"resSETMSG");
    question.buttons = {IDYES, IDNO};
    question.defaultButton = IDNO;
    question.iconStyle = MB_ICONEXCLAMATION;
    CheckMessage(box, question);
    ctx.Answer(box, answer);
    return true;
}

void ChooseLanguage(Context& ctx, HWND dialog, const LanguageButton& button) {
    ctx.Click(dialog, button.id, Printf(L"language button %ls (%ls)", button.name, Quoted(button.text).c_str()));
    // A medium made before signing existed is updated as before once the user says Yes; the rows about
    // the question itself (--unsigned ask) answer it on their own.
    if (ctx.Param(L"unsigned") != L"ask") AnswerUnsignedQuestion(ctx, button, IDYES);
}

HWND WaitMainWindow(Context& ctx, const std::wstring& caption) {
    WindowQuery q;
    q.cls = kMainWindowClass;
    HWND h = ctx.WaitWindow(q, kWindowMs, L"the main window");
    std::wstring actual;
    ReadText(h, actual);
    ExpectText(L"main window caption", caption, actual);
    return h;
}

HWND WaitWelcomeDialog(Context& ctx, const std::wstring& caption) {
    return WaitDialogHolding(ctx, IDC_WELCOME_OK, L"the welcome dialog", kWindowMs, caption);
}

HWND WaitDialogWith(Context& ctx, const std::wstring& caption, int childId, DWORD ms, const std::wstring& what) {
    WindowQuery q;
    q.caption = caption;
    q.captionMatch = Match::Exact;
    q.childId = childId;
    q.pid = ctx.app.Pid();
    return ctx.WaitWindow(q, ms, what);
}

}  // namespace ku
}  // namespace kud
