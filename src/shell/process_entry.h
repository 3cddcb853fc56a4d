// What the process does with its command line: "mini" (exactly) as the first argument asks for
// the mini window, anything else for the main window.
#pragma once

#include <QStringList>

namespace lumora {

// Arguments as QCoreApplication::arguments() gives them (the program first).
bool IsMiniMode(const QStringList& Arguments);

// The mini window is not part of this build: tells the user so (a box and standard error) and
// returns the exit status for a command line the program cannot serve.
int RunMiniMode();

}  // namespace lumora
