// The main window shown large enough for its preview to show pictures at their own size, with
// helpers to reach the pages' controls and the preview.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "imagelist/image_list_model.h"
#include "imaging/registry.h"
#include "main_form_fixture.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/preview_panel.h"
#include "shell/preview_view.h"

namespace lumora {

class PreviewFormTest : public StartedMainFormTest {
 protected:
  void SetUp() override {
    StartedMainFormTest::SetUp();
    ShowForm();
  }

 public:
  // Reached from the case tables' functions too.
  // A new window (the previous one's settings gone).
  void RestartForm() {
    Form.reset();
    Form = std::make_unique<TMainForm>(Paths);
    Messages.Messages.clear();
    ShowForm();
  }
  void ShowForm() {
    Form->resize(1500, 1150);
    Form->show();
    QCoreApplication::processEvents();
  }

  TImageListPanel& Panel() const { return *Form->ImageListPanel(); }
  TImageListView& View() const { return *Panel().View(); }
  TPreviewPanel& Preview() const { return *Panel().Preview(); }

  template <typename T>
  T& Control(const char* Name) const {
    T* Found = Form->findChild<T*>(QString::fromLatin1(Name));
    if (!Found) throw std::runtime_error(std::string("no control ") + Name);
    return *Found;
  }
  void Check(const char* Name, bool On = true) const { Control<QCheckBox>(Name).setChecked(On); }
  void Click(const char* Name) const { Control<QAbstractButton>(Name).click(); }
  void Choose(const char* Name, int Index) const {
    Control<QComboBox>(Name).setCurrentIndex(Index);
  }
  void SetNumber(const char* Name, double Value) const {
    if (auto* Decimal = Form->findChild<QDoubleSpinBox*>(QString::fromLatin1(Name)))
      Decimal->setValue(Value);
    else
      Control<QSpinBox>(Name).setValue(int(Value));
  }

  // A picture under Root/pictures, written by our own writer (PNG, lossless).
  QString WritePicture(const QString& Name, const QImage& Picture) {
    const QString Path = Root.filePath("pictures/" + Name);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    EXPECT_TRUE(imaging::writeImage(Path, Picture, {})) << Path.toStdString();
    return Path;
  }
  void AddPictures(const QStringList& Files) { Panel().AddDroppedPaths(Files, {}); }

  // Preview mode with the row selected and its finished picture shown.
  void ShowPreviewOf(int Row) {
    if (!Panel().IsPreviewMode()) Panel().PreViewButtonClick();
    View().SelectRows({Row});
    Preview().WaitForPreview();
    QCoreApplication::processEvents();
  }
};

}  // namespace lumora
