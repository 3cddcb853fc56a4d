// The "Rename" module page of the main window: the naming preset, the pattern box with its
// wildcard menu (shown by the "Advanced >>" link), and the preview of the pattern with the output
// extension. The panel keeps the output extension it is told, turns its controls into the rename
// record and reports every setting change through ProfileChange. Interface thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "base/records.h"

class QAction;
class QMenu;

namespace Ui {
class TRenamePanel;
}

namespace lumora {

class TKtPictureInfoManager;

class TRenamePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TRenamePanel(QWidget* Parent = nullptr);
  ~TRenamePanel() override;

  // Fills skpm_wildcard from the manager, which looks the tokens up for it later and must outlive
  // the panel.
  void SetWildcardManager(TKtPictureInfoManager& Manager);
  // The lower-cased output extension without the dot ("jpg"): the preview and the summary use it.
  // Refreshes the preview; the caller refreshes its own summaries.
  void SetOutputExtension(const QString& Ext);

  int Preset() const;  // cbb_Preset index (TRenamePreset)
  QString Pattern() const;
  // Shows the pattern box, when the simple view hides it, and puts the caret there.
  void FocusPattern();

  TRenameInfo BuildRenameInfo() const;
  // As a profile does it: the preset with its change handling, then the pattern, then the
  // advanced view. Sends no ProfileChange. An Index outside the preset list keeps the preset.
  void ApplyRenameInfo(const TRenameInfo& Info);

  // The module list entry: the full text and the one the list shows.
  QString RenameSummary() const;
  QString ShortRenameSummary() const;

 signals:
  // The settings-changed notice; not sent while a profile is applied.
  void ProfileChange();
  // The output name may have changed: the window refreshes its summaries and output info bar.
  void SummaryChanged();

 private:
  // Handlers.
  void cbb_PresetChange();
  void edt_renameTextChange();
  void llbl_renameAdvanceClick();
  void btn_renameAdvanceClick();
  void OnPopupWlidcardMenu(QAction* Item);

  // Writes the preset's pattern into the pattern box; Custom keeps the box's text.
  void ApplyRenamePreset();
  // Switches a named preset whose pattern was edited to Custom, then shows the preview.
  void UpdateRenamePreview();
  void ShowAdvanced(bool Show);
  bool IsAdvance() const;
  void NotifyProfileChange();

  std::unique_ptr<Ui::TRenamePanel> ui;
  QMenu* skpm_wildcard = nullptr;
  TKtPictureInfoManager* FWildcardManager = nullptr;
  QString FExt;
  bool FIsProfileFill = false;
};

}  // namespace lumora
