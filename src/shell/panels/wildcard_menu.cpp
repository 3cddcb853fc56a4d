#include "shell/panels/wildcard_menu.h"

#include <QMenu>

#include "geometry/picture_info_manager.h"

namespace lumora {

void FillWildcardMenu(TKtPictureInfoManager& Manager, QMenu& Menu) {
  Menu.clear();
  for (const QString& Caption : WildcardMenuCaptions(Manager)) {
    if (Caption == QLatin1String("-")) {
      Menu.addSeparator();
      continue;
    }
    // The caption doubles as the lookup key of the token (FindWildCardByDes).
    Menu.addAction(Caption);
  }
}

}  // namespace lumora
