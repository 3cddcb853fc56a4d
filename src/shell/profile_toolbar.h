// The profile toolbar of the main window (tlb_profile): "Profile:", the list cbb_profileList
// ("Custom", then the stored profiles in the store's order), "Save Profile", "Delete Profile" and
// a menu with "Import Profile…" and "Export Profile…". It shows and reports; the window runs
// the commands (main_form_profiles.cpp). Interface thread only.
#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QToolBar;
class QToolButton;

namespace lumora {

class TProfileToolbar : public QObject {
  Q_OBJECT

 public:
  // Fills Bar with the toolbar's controls.
  explicit TProfileToolbar(QToolBar& Bar);

  QComboBox* List() const { return cbb_profileList; }
  // "Custom" (position 0) may be saved; a stored profile may be deleted.
  void EnableCommandsFor(int Position);

 signals:
  // The list's selection changed, by the user or by code.
  void ProfileListChanged(int Position);
  void SaveClicked();
  void DeleteClicked();
  void ImportClicked();
  void ExportClicked();

 private:
  QComboBox* cbb_profileList = nullptr;
  QToolButton* btn_saveProfile = nullptr;
  QToolButton* btn_deleteProfile = nullptr;
  QToolButton* btn_profileMenu = nullptr;
};

}  // namespace lumora
