#include "runstate/RunContext.h"

namespace {
RunContext g_context;
}

RunContext& Ctx() { return g_context; }

void ResetRunContext() { g_context = RunContext{}; }
