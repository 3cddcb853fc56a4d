// The main window's side of the preview: what the preview reads (the job's records, the crop
// page), the pages' changes that rebuild it, the mode the module pages need, and the output info
// bar under it.
#include <QToolButton>

#include <utility>

#include "base/format_table.h"
#include "base/rotation_list.h"
#include "base/rounding.h"
#include "base/utility.h"
#include "geometry/output_name.h"
#include "geometry/picture_info_manager.h"
#include "geometry/resize_manager.h"
#include "imagelist/image_list_model.h"
#include "imagelist/preview_manager.h"
#include "shell/image_list_panel.h"
#include "shell/image_list_view.h"
#include "shell/main_form.h"
#include "shell/panels/border_panel.h"
#include "shell/panels/correction_panel.h"
#include "shell/panels/crop_panel.h"
#include "shell/panels/format_panel.h"
#include "shell/panels/rename_panel.h"
#include "shell/panels/resize_panel.h"
#include "shell/preview_panel.h"
#include "ui_main_form.h"
#include "watermark/crop_layer.h"

namespace lumora {

namespace {
// The cache keeps this many entries before and after the strip's left edge.
constexpr int kPreviewFront = 10;
constexpr int kPreviewBack = 20;
// The bar's name part is cut to this many bytes.
constexpr int kOutputNameLength = 50;
}  // namespace

void TMainForm::SetupPreview() {
  TImageListPanel* List = ui->gp_imageList;
  TPreviewPanel* Preview = List->Preview();
  // Smooth display: a photograph scaled to fit the view keeps its detail.
  Preview->Cache().Initialize(FPreviewWidth, FPreviewHeight, kPreviewFront, kPreviewBack,
                              imaging::ResampleFilter::Bilinear);
  // The preview reads the same records a run gets.
  Preview->SetJobSource([this] { return BuildSettings().Job; });
  Preview->SetCropPage(FCropPanel, FCropLayer.get());
  connect(FResizePanel, &TResizePanel::PreviewChange, this, &TMainForm::PreviewChange);
  connect(FCorrectionPanel, &TCorrectionPanel::PreviewChange, this, &TMainForm::PreviewChange);
  connect(FBorderPanel, &TBorderPanel::PreviewChange, this, &TMainForm::PreviewChange);
  // PDF pages and icons are not resized: the format decides what the preview shows.
  connect(FFormatPanel, &TFormatPanel::FormatSwitched, this, &TMainForm::PreviewChange);
  connect(FCropPanel, &TCropPanel::CropFrameChange, Preview, &TPreviewPanel::UpdateCropFrame);
  connect(Preview, &TPreviewPanel::ProfileChange, this, &TMainForm::ProfileChange);
  connect(List, &TImageListPanel::ModeChanged, this, &TMainForm::UpdateOutputInfo);
}

void TMainForm::PreviewChange() {
  if (FIsProfileFill) return;
  TImageListPanel* List = ui->gp_imageList;
  if (List->IsPreviewMode()) List->Preview()->PreviewChange();
}

void TMainForm::PreviewModuleChanged(TEditModule Module) {
  TImageListPanel* List = ui->gp_imageList;
  // Thumbnails and preview are switched on the format page only; every other page edits what
  // the preview shows.
  if (Module != edFormat && !List->IsPreviewMode()) List->PreViewButtonClick();
  List->PreviewButton()->setEnabled(Module == edFormat);
  List->Preview()->SetEditModule(Module);
}

void TMainForm::UpdateOutputInfo() {
  TImageListPanel* List = ui->gp_imageList;
  const int Row = List->View()->SelectedRow();
  if (!List->IsPreviewMode() || Row < 0 || !FCropPanel) {
    List->SetOutputInfo(QString());
    return;
  }
  const TConvertInfo Job = BuildSettings().Job;
  const QString Source = List->ImageList().FileName(Row);
  const imaging::ReaderParams* Params = List->SourceParams(Row);
  QString Name;
  try {
    Name = GetOutputFileName(*FWildcardManager, Row, FRenamePanel->Preset(),
                             FRenamePanel->Pattern(), GetFormatExt(Job.Format), Source, Params,
                             Job.PSizeInfo.get(), Job.PBorder.get());
  } catch (const TWildcardDateError&) {
    // A malformed date of capture names nothing; the run reports it.
  }
  int W = 0, H = 0;
  if (Params)
    GetOutputSize(Job.PSizeInfo.get(), Job.PBorder.get(), Params->width, Params->height, W, H);
  if (RoundHalfEven(GetRotation(List->Rotations(), Source)) % 180 != 0) std::swap(W, H);
  FCropPanel->ApplyCropToSize(W, H);
  List->SetOutputInfo(
      ShortenText(tr("Output file name: ") + Name, kOutputNameLength, kShortenTail) +
      QStringLiteral(" | ") + tr("Output image size: ") + QString::number(W) +
      QStringLiteral(" x ") + QString::number(H) + tr(" pixel"));
}

}  // namespace lumora
