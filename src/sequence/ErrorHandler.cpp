#include <exception>

#include "sequence/Driver.h"
#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "platform/EndProgram.h"
#include "runstate/Messages.h"
#include "platform/RunError.h"
#include "text/Text.h"

namespace {
std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text; p && *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}
}  // namespace

void RunStep(const std::function<void()>& step) {
    for (;;) {
        std::wstring error;
        try {
            step();
            return;
        } catch (const ProgramEnded&) {
            throw;
        } catch (const RunError& e) {
            error = e.text;
        } catch (const std::bad_alloc&) {
            error = L"Out of memory";
        } catch (const std::exception& e) {
            error = Widen(e.what());
        }
        const RunContext& c = Run();
        int answer = ShowMessage(error + c.settings.LFLF + FormatText(L"resUNEXPECTED"), kExclamationRetryCancel, c.settings.SetupTitle);
        if (answer != kAnswerRetry) ExitUpdate(c.windows.MainWindow, ExitReason::FailedAskToQuit);
        // Retry, or No to the quit question: the failing step runs again.
    }
}
