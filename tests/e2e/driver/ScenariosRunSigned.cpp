// Runs against media whose origin is in question: a signed medium changed after its signing (a byte of a
// listed file, the list rewritten to match a changed file, the list itself), a medium signed by a key
// the build does not trust, and one without a signature at all. Each is stopped right after the
// language choice, before the main window, with nothing in the installation changed; the unsigned one
// asks first.
#include "FileChecks.h"
#include "ScenariosRun.h"
#include "Text.h"
#include "Transcript.h"

namespace kud {
namespace {

using namespace run;

std::vector<std::wstring> SplitNames(const std::wstring& list) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(L',', start);
        names.push_back(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos) return names;
        start = comma + 1;
    }
}

// Message I as the program words it before SETUP.LST may be read: the product stands for the title.
ExpectedMessage MessageIBeforeTrust(const Run& run) {
    auto named = [&run](const wchar_t* key) { return ReplacePlaceholder(run.Text(key), L"|1", ku::kProductName); };
    return Message(L"message I", named(L"resINTERRUPTED") + L"\n\n" + named(L"resCANRUN"), named(L"resSETUP"), {IDOK},
                   IDOK, 1);
}

void ExpectNothingChanged(Context& ctx, const TreeManifest& before, const std::wstring& app, const std::wstring& when) {
    ExpectText(L"the changes in the installation " + when, L"", Join(ChangesSince(before, app), L", "));
}

KUD_SCENARIO(medium_signature_refused,
             L"a medium whose signature, list or early files do not hold is named as damaged at once; nothing changed") {
    const std::vector<std::wstring> named = SplitNames(ctx.Param(L"named"));
    Expect(!named.front().empty(), L"--named takes the files the message names, comma-separated");
    Run run(ctx);
    Expect(FileExists(run.medium.Path(L"MEDIUM.SIG")), L"the medium has no MEDIUM.SIG: the row must leave it signed");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    ctx.StartApp();
    ChooseLanguage(ctx, WaitLanguageDialog(ctx), run.language);
    ExpectedMessage damaged = Message(L"the damaged-medium message at start", L"", run.Text(L"resSETMSG"),
                                      {IDRETRY, IDCANCEL}, IDRETRY, 1);
    damaged.texts.clear();
    for (const std::wstring& root : run.medium.PathSpellings(L"")) {
        std::wstring text = ReplacePlaceholder(run.Text(L"resMEDIUMDAMAGED"), L"|1", std::to_wstring(named.size())) + L"\n";
        for (const std::wstring& name : named) text += L"\n" + root + name;
        damaged.texts.push_back(text);
    }
    MessageBoxInfo box = ExpectMessage(ctx, damaged, 30000);
    ctx.Snap(L"signature-refused");
    ExpectNothingChanged(ctx, before, app, L"while the message is up");
    // Retry reads the medium again and finds the same; Cancel ends the run.
    ctx.Answer(box, IDRETRY);
    box = ExpectMessage(ctx, damaged, 30000);
    ctx.Answer(box, IDCANCEL);
    run.EndsWith(MessageIBeforeTrust(run));
    ExpectNothingChanged(ctx, before, app, L"after Cancel");
}

KUD_SCENARIO(medium_unsigned_no, L"a medium without MEDIUM.SIG: the question, No by default; No ends the run, nothing changed") {
    Run run(ctx);
    Expect(!FileExists(run.medium.Path(L"MEDIUM.SIG")), L"the medium has a MEDIUM.SIG: the row needs rm=MEDIUM.SIG");
    Expect(ctx.Param(L"unsigned") == L"ask", L"the row must pass --unsigned ask");
    Installation inst = MakeInstallation(ctx, InstallPlan{});
    const std::wstring& app = inst.plan.appDir;
    TreeManifest before;
    Expect(before.Scan(app), L"cannot read the installation " + app);

    ctx.StartApp();
    ChooseLanguage(ctx, WaitLanguageDialog(ctx), run.language);
    Expect(AnswerUnsignedQuestion(ctx, run.language, IDNO), L"the question about the unsigned medium did not come");
    run.EndsWith(MessageIBeforeTrust(run));
    ExpectNothingChanged(ctx, before, app, L"after No");
}

}  // namespace
}  // namespace kud
