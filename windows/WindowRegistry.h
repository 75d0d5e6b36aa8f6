#pragma once

#include "Shell.h"

namespace larderwick {

// Tells the shell how to build each of the program's windows.
void RegisterWindows(Shell& shell);

} // namespace larderwick
