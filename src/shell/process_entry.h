// What the process does with its command line: "mini" (exactly) as the first argument asks for
// the mini window, "--quick-convert" for a profile chooser in front of it (the file manager's
// quick conversion), anything else for the main window with the files and folders named.
#pragma once

#include <QStringList>

#include "shell/shell_paths.h"

namespace lumora {

class TImageListPanel;

// Arguments as QCoreApplication::arguments() gives them (the program first).
bool IsMiniMode(const QStringList& Arguments);
bool IsQuickConvert(const QStringList& Arguments);

// `lumora mini INDEX FILE...`: the mini window until it ends; returns the exit status
// (TMiniExitStatus).
int RunMiniMode(const QStringList& Arguments, const TShellPaths& Paths = DefaultShellPaths());

// `lumora --quick-convert FILE...`: asks which stored profile to use (not when there is only one)
// and runs mini mode with it. Declining the question ends with meIncomplete.
int RunQuickConvert(const QStringList& Arguments, const TShellPaths& Paths = DefaultShellPaths());

// The files and folders named after the program go into the main window's list, as if dropped on
// it (folders without their sub-folders). Options (starting with "-") are passed over.
void AddCommandLinePaths(TImageListPanel& List, const QStringList& Arguments);

}  // namespace lumora
