// The wildcard pop-up menus: the rename pattern's and the text watermark's menu list the wildcard
// manager's descriptions in its table order, grouped by separators. Choosing an entry is the
// owner's business: it connects the menu's triggered signal and looks the token up by the entry's
// caption (FindWildCardByDes). Interface thread only.
#pragma once

class QMenu;

namespace lumora {

class TKtPictureInfoManager;

// Removes the menu's entries, then adds one entry per description and a separator wherever the
// table's groups change, in the order of WildcardMenuCaptions.
void FillWildcardMenu(TKtPictureInfoManager& Manager, QMenu& Menu);

}  // namespace lumora
