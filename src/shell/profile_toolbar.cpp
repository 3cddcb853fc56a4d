/*
 * Builds the profile toolbar's label, list and buttons into the given bar, all parented to it, and
 * turns their clicks and selection changes into the toolbar object's own signals. The object is
 * itself a child of the bar, so it lives exactly as long as the bar. Enabling follows the list
 * position: save for position 0 or less, delete for anything above.
 */
#include "shell/profile_toolbar.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "shell/shell_resources.h"

namespace lumora {

namespace {

// The button is owned by the bar and shows its text beside the icon, with the same text as its
// tooltip. It is returned so the caller can change its style or add a menu.
QToolButton* AddButton(QToolBar& Bar, const char* Name, const QString& Icon, const QString& Text) {
  auto* Button = new QToolButton(&Bar);
  Button->setObjectName(QLatin1String(Name));
  Button->setIcon(LumoraIcon(Icon));
  Button->setText(Text);
  Button->setToolTip(Text);
  Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Bar.addWidget(Button);
  return Button;
}

}  // namespace

TProfileToolbar::TProfileToolbar(QToolBar& Bar) : QObject(&Bar) {
  Bar.setIconSize(QSize(24, 24));
  auto* Label = new QLabel(tr("Profile:"), &Bar);
  Label->setObjectName(QStringLiteral("lbl_profile"));
  Label->setContentsMargins(8, 0, 6, 0);
  Bar.addWidget(Label);

  cbb_profileList = new QComboBox(&Bar);
  cbb_profileList->setObjectName(QStringLiteral("cbb_profileList"));
  cbb_profileList->setMinimumContentsLength(24);
  cbb_profileList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Label->setBuddy(cbb_profileList);
  Bar.addWidget(cbb_profileList);

  btn_saveProfile =
      AddButton(Bar, "btn_saveProfile", QStringLiteral("profile-save"), tr("Save Profile"));
  btn_deleteProfile =
      AddButton(Bar, "btn_deleteProfile", QStringLiteral("profile-delete"), tr("Delete Profile"));
  Bar.addSeparator();

  // Sharing profiles as files.
  btn_profileMenu = AddButton(Bar, "btn_profileMenu", QStringLiteral("profile-manage"),
                              tr("Import and export profiles"));
  // Icon only, and InstantPopup opens the menu on any click, so this button has no clicked command
  // of its own; the menu's two actions carry the commands.
  btn_profileMenu->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btn_profileMenu->setPopupMode(QToolButton::InstantPopup);
  auto* Menu = new QMenu(btn_profileMenu);
  Menu->setObjectName(QStringLiteral("pm_profile"));
  QAction* Import =
      Menu->addAction(LumoraIcon(QStringLiteral("profile-import")), tr("Import Profile…"));
  Import->setObjectName(QStringLiteral("mni_ImportProfile"));
  QAction* Export =
      Menu->addAction(LumoraIcon(QStringLiteral("profile-export")), tr("Export Profile…"));
  Export->setObjectName(QStringLiteral("mni_ExportProfile"));
  btn_profileMenu->setMenu(Menu);

  // currentIndexChanged also fires when code changes the selection, and with -1 when the list is
  // emptied; the position is passed on unchanged.
  connect(cbb_profileList, &QComboBox::currentIndexChanged, this,
          &TProfileToolbar::ProfileListChanged);
  connect(btn_saveProfile, &QToolButton::clicked, this, &TProfileToolbar::SaveClicked);
  connect(btn_deleteProfile, &QToolButton::clicked, this, &TProfileToolbar::DeleteClicked);
  connect(Import, &QAction::triggered, this, &TProfileToolbar::ImportClicked);
  connect(Export, &QAction::triggered, this, &TProfileToolbar::ExportClicked);
  // Starts as if "Custom" were selected: save enabled, delete disabled.
  EnableCommandsFor(0);
}

void TProfileToolbar::EnableCommandsFor(int Position) {
  // Position 0 or less, which includes -1 for no selection, allows saving; any positive position
  // allows deleting. The two are never enabled at the same time.
  btn_saveProfile->setEnabled(Position <= 0);
  btn_deleteProfile->setEnabled(Position > 0);
}

}  // namespace lumora
