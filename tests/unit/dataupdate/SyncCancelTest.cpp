// The copy dialog's cancel button pressed for real, from another thread, while a synchronisation
// runs: No to the quit question carries on with the next file, Yes ends the run from inside it.
#include "DataFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "actions/Actions.h"
#include "ui/ControlIds.h"
#include "wizard/Dialogs.h"
#include "text/Text.h"

namespace {

std::wstring WindowText(HWND w) {
    wchar_t text[1024] = {};
    GetWindowTextW(w, text, 1024);
    return text;
}

// Remembers which file the dialog showed when each box came up (boxes come on the run's thread).
class WatchingSeam : public ScriptedSeam {
public:
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override {
        HWND label = TestRun().windows.CopyDialog ? GetDlgItem(TestRun().windows.CopyDialog, IDC_COPY_LBLDESTFILE) : nullptr;
        shownWhenAsked.push_back(label ? WindowText(label) : L"");
        int answer = ScriptedSeam::Ask(kind, text, style, title);
        count.store(static_cast<int>(asked.size()));
        return answer;
    }
    std::vector<std::wstring> shownWhenAsked;
    std::atomic<int> count{0};
};

class SyncCancelTest : public DataFixture {};

TEST_F(SyncCancelTest, NoGoesOnWithTheNextFileAndYesEndsTheRunWithMessageI) {
    WatchingSeam watch;  // replaces the fixture's seam while it lives
    const std::wstring med = dir / L"med\\";
    const std::wstring inst = dir / L"inst\\";
    // Enough files that the run outlasts several showings of the progress, which come at most every 50 ms.
    const int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"pic%03d.jpg", i);
        WriteFileBytes(med + name, "new picture " + std::to_string(i));
        WriteFileBytes(inst + name, "old");
    }
    CreateDirectoryW((inst + L"BACKUP00").c_str(), nullptr);
    UseInstallation(inst, inst + L"BACKUP00\\");
    // The order the platform lists them in is the order of the update.
    std::wstring probe = med;
    getfiles(probe, L"*.jpg");
    const std::vector<std::wstring> order = ListedNames();
    ASSERT_EQ(order.size(), static_cast<size_t>(kFiles));
    auto indexOf = [&](const std::wstring& shown) -> int {
        for (size_t i = 0; i < order.size(); ++i)
            if (shown == inst + order[i]) return static_cast<int>(i);
        return -1;
    };

    TestRun().progress.BytesExpected = 100000;
    ShowCopyDialog();
    HWND dialog = TestRun().windows.CopyDialog;
    ASSERT_NE(dialog, nullptr);
    HWND cancel = GetDlgItem(dialog, IDC_COPY_EXIT);
    HWND label = GetDlgItem(dialog, IDC_COPY_LBLDESTFILE);
    watch.Answer(kAnswerNo);
    watch.Answer(kAnswerYes);
    watch.Answer(kAnswerOK);  // message I

    std::atomic<bool> stop{false};
    std::thread presser([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The label is read through the run's own thread, so the answer comes while it processes events.
        auto shownIndex = [&]() -> int {
            wchar_t text[1024] = {};
            DWORD_PTR got = 0;
            if (!SendMessageTimeoutW(label, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 200, &got))
                return -1;
            return indexOf(text);
        };
        auto waitFor = [&](auto ready) {
            while (!stop && std::chrono::steady_clock::now() < deadline && !ready())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        waitFor([&] { return shownIndex() >= 1; });
        PostMessageW(cancel, BM_CLICK, 0, 0);
        waitFor([&] { return watch.count.load() >= 1 && shownIndex() >= 6; });
        PostMessageW(cancel, BM_CLICK, 0, 0);
    });

    int endReason = 0;
    try {
        collect_inSrc_andCopy_toDest(med, inst, inst + L"BACKUP00\\", L".jpg", L".jpg");
    } catch (const ProgramEnded& e) {
        endReason = e.reason;
    }
    stop = true;
    presser.join();

    ASSERT_EQ(endReason, 3);
    ASSERT_EQ(watch.asked.size(), 3u);
    // Files were replaced before the first press: the question says the data would be left partly updated.
    const std::wstring question = L"Quitting now leaves the data partly updated.\n\nQuit all the same?";
    EXPECT_EQ(watch.asked[0].text, question);
    EXPECT_EQ(watch.asked[0].style, kQuestionYesNoDefaultNo);
    EXPECT_EQ(watch.asked[1].text, question);
    // The fixture's language file has no resPARTIAL: the built-in English text says how far it got, and
    // the advice to run it again is said by that text alone.
    const std::wstring partial = BuiltinText(L"resPARTIAL");
    EXPECT_EQ(watch.asked[2].text.substr(0, 28), L"Kestroval was interrupted.\n\n");
    EXPECT_EQ(watch.asked[2].text.substr(watch.asked[2].text.size() - (partial.size() - partial.find(L".") )),
              partial.substr(partial.find(L".")));
    EXPECT_EQ(watch.asked[2].style, kIconInformation);

    int firstQuestion = indexOf(watch.shownWhenAsked[0]);
    int secondQuestion = indexOf(watch.shownWhenAsked[1]);
    ASSERT_GE(firstQuestion, 1);
    ASSERT_GT(secondQuestion, firstQuestion);  // the update went on after No
    for (int i = 0; i < kFiles; ++i) {
        std::string name(order[i].begin(), order[i].end());
        int number = std::stoi(name.substr(3, 3));
        std::string expected = i <= secondQuestion ? "new picture " + std::to_string(number) : "old";
        EXPECT_EQ(ReadFileBytes(inst + order[i]), expected) << name << " at " << i;
    }
    EXPECT_LT(secondQuestion, kFiles - 1) << "the run should have ended before the last file";
    EXPECT_FALSE(IsWithinLogAction());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(TestRun().windows.CopyDialog, nullptr);
    EXPECT_EQ(CopyDialogStatusPicture(), nullptr);
}

}  // namespace
