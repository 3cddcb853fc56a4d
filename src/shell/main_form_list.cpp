// The main window's side of the image list: what the panel's commands need from the window, the
// File menu's items on those commands, and the panel's notices routed to the other controls.
#include <QAction>

#include <utility>

#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/main_form.h"
#include "shell/panels/border_panel.h"
#include "ui_main_form.h"

namespace lumora {

TImageListPanel* TMainForm::ImageListPanel() const {
  return ui->gp_imageList;
}

void TMainForm::SetupImageList() {
  TImageListPanel* Panel = ui->gp_imageList;
  Panel->SetImageManager(FImageManager.get());
  Panel->SetImageFilter(FImageFilter);
  Panel->SetSkinName(FSkinName);
  Panel->SetupImageList();

  connect(ui->mni_Add, &QAction::triggered, Panel, &TImageListPanel::AddImageSelectedClick);
  connect(ui->mni_AddFolder, &QAction::triggered, Panel, &TImageListPanel::AddImageFolderClick);
  connect(ui->mni_AddFromURL, &QAction::triggered, Panel, &TImageListPanel::AddImageformURLClick);
  connect(ui->mni_Remove, &QAction::triggered, Panel, &TImageListPanel::RemoveImageSelectedClick);
  connect(ui->mni_RemoveAll, &QAction::triggered, Panel, &TImageListPanel::RemoveImageAllClick);
  // The menu offers removing exactly when the panel does.
  for (auto [Item, Command] : {std::pair{ui->mni_Remove, Panel->RemoveAction()},
                               std::pair{ui->mni_RemoveAll, Panel->RemoveAllAction()}}) {
    Item->setEnabled(Command->isEnabled());
    connect(Command, &QAction::enabledChanged, Item, &QAction::setEnabled);
  }

  connect(Panel, &TImageListPanel::SelectionChanged, this, [this] {
    UpdateBorderReference();
    UpdateOutputInfo();
  });
  connect(Panel, &TImageListPanel::ListChanged, this, &TMainForm::UpdateOutputInfo);
  connect(Panel, &TImageListPanel::BusyChanged, this,
          [this](bool Busy) { EnableAllControls(!Busy); });
}

void TMainForm::UpdateBorderReference() {
  // Pixel and percent widths convert against the selected picture (resizing is off until its
  // page has settings, so that is its stored size).
  TImageListPanel* Panel = ui->gp_imageList;
  const imaging::ReaderParams* Params = Panel->SourceParams(Panel->View()->SelectedRow());
  FBorderPanel->SetReferenceSize(Params ? QSize(Params->width, Params->height) : QSize());
}

}  // namespace lumora
