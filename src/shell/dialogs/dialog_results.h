// The result codes the dialogs end with. The callers (convert command, engine, image list) test
// for these numbers, so they keep the values the program has always used.
#pragma once

namespace lumora {

enum TDialogResult : int {
  drNone = 0,
  drOk = 1,
  drOverwrite = 1,
  drCancel = 2,
  drRename = 4,
  drSkip = 5,
  drYes = 6,
  drNo = 7
};

}  // namespace lumora
