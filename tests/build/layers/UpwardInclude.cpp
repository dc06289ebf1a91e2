// Compiled with the include roots of the install layer: a header of the dialogs above it must not be found.
#include "wizard/Dialogs.h"
