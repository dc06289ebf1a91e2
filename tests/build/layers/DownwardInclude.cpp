// Compiled with the include roots of the install layer: its own headers and those below are found.
#include "runstate/Progress.h"
#include "runstate/RunContext.h"
#include "install/CopyInstall.h"
#include "platform/Paths.h"
#include "text/Text.h"
