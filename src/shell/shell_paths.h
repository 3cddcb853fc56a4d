// Where the desktop program finds what ships with it; tests point these at their own folders.
#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

struct TShellPaths {
  QString DataFolder;               // const.dat, filter.xml (trailing "/")
  QString SkinFolder;               // Zozavez.skn and other skins (trailing "/")
  QStringList ProfileLibraryPaths;  // candidates for libProfileManager.so
};
TShellPaths DefaultShellPaths();

}  // namespace lumora
