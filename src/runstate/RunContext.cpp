#include "runstate/RunContext.h"

#include "runstate/RunContextForTests.h"

namespace {
RunContext g_context;
}

const RunContext& Run() { return g_context; }

RunSettings& SettingsToWrite() { return g_context.settings; }
RunTexts& TextsToWrite() { return g_context.texts; }
RunDestination& DestinationToWrite() { return g_context.destination; }
RunSpaceCheck& SpaceCheckToWrite() { return g_context.space; }
RunAgreement& AgreementToWrite() { return g_context.agreement; }
RunProgress& ProgressToWrite() { return g_context.progress; }
RunWindows& WindowsToWrite() { return g_context.windows; }

RunContext& TestRun() { return g_context; }

void ResetRunContext() { g_context = RunContext{}; }

std::unordered_map<const void*, std::shared_ptr<void>>& runstate_detail::ModuleState() { return g_context.moduleState; }
