// The Formats page and a profile's format record: the controls take a stored record, and the
// current format's controls become one.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <type_traits>
#include <variant>

#include "shell/panels/format_panel.h"
#include "shell/panels/gif_delay_edit.h"
#include "ui_format_panel.h"

namespace lumora {

void TFormatPanel::ApplyProfileFormat(const TProfileFormatInfo& Info) {
  std::visit(
      [this](const auto& Record) {
        using T = std::decay_t<decltype(Record)>;
        if constexpr (std::is_same_v<T, TJpgFormatInfo>) {
          ui->sksl_JpgQuality->setValue(Record.Quality);
          ui->sksl_jpgSmooth->setValue(Record.Smooth);
          ui->cb_jpgHuffman->setChecked(Record.OptimalHuffman);
          ui->cb_jpgProgressive->setChecked(Record.Progressive);
          ui->cb_jpgExif->setChecked(Record.KeepExif);
          ui->cb_jpgIptc->setChecked(Record.KeepIptc);
        } else if constexpr (std::is_same_v<T, TBmpFormatInfo>) {
          ui->cbb_bmpBitDepth->setCurrentIndex(Record.BitDepth);
          ui->cbb_bmpCompression->setCurrentIndex(Record.Compression);
        } else if constexpr (std::is_same_v<T, TPngFormatInfo>) {
          ui->cb_pngInterlaced->setChecked(Record.Interlaced);
          ui->cbb_pngCompression->setCurrentIndex(Record.Compression);
          ui->cbb_pngBitDepth->setCurrentIndex(Record.BitDepth);
          ui->cbb_pngFilter->setCurrentIndex(Record.Filter);
        } else if constexpr (std::is_same_v<T, TPdfProfileFormatInfo>) {
          ui->cb_pdfInOne->setChecked(Record.InOneDoc);
          ui->cbb_pdfPageSize->setCurrentIndex(Record.PageSizeIndex);
          ui->cbb_pdfCompression->setCurrentIndex(Record.Compression);
        } else if constexpr (std::is_same_v<T, TTgaFormatInfo>) {
          ui->cbb_tgaCompression->setCurrentIndex(Record.Compression);
          ui->cbb_tgaBitDepth->setCurrentIndex(Record.BitDepth);
        } else if constexpr (std::is_same_v<T, TTiffProfileFormatInfo>) {
          ui->cbb_tifCompression->setCurrentIndex(Record.Compression);
          ui->cb_tiffInOne->setChecked(Record.InOneDoc);
          ui->cbb_tifBitDepth->setCurrentIndex(Record.BitDepth);
          ui->sksl_tifCompressionQaulity->setValue(Record.JpegQuality);
          ui->cbb_tifZipLevel->setCurrentIndex(Record.ZipLevel);
          ui->cb_tifExif->setChecked(Record.KeepExif);
          ui->cb_tifIptc->setChecked(Record.KeepIptc);
        } else if constexpr (std::is_same_v<T, TGifProfileFormatInfo>) {
          ui->cb_gifInterlaced->setChecked(Record.Interlaced);
          ui->cb_animatedGif->setChecked(Record.Animated);
          if (Record.Animated) ui->edt_GifFrame->setText(QString::number(Record.DelayMs));
        } else if constexpr (std::is_same_v<T, TPcxFormatInfo>) {
          ui->cbb_pcxBitDepth->setCurrentIndex(Record.BitDepth);
          ui->cbb_pcxCompression->setCurrentIndex(Record.Compression);
        } else if constexpr (std::is_same_v<T, TIcoFormatInfo>) {
          ui->cb_icoAutoSize->setChecked(Record.AutoSize);
          ui->cb_ico256Colors->setChecked(Record.Colors256);
          if (!Record.AutoSize) {
            // Sizes that come on go first, so that no moment leaves every box off.
            const std::array<QCheckBox*, 7> Sizes = IcoSizeBoxes();
            for (const bool On : {true, false})
              for (std::size_t Bit = 0; Bit < Sizes.size(); ++Bit)
                if (((Record.Sizes >> Bit) & 1u) == On) Sizes[Bit]->setChecked(On);
          }
        }
      },
      Info);
}

std::shared_ptr<TProfileFormatInfo> TFormatPanel::BuildProfileFormatInfo() const {
  switch (FFormat) {
    case ifPdf:
      return std::make_shared<TProfileFormatInfo>(TPdfProfileFormatInfo{
          .PageSizeIndex = ui->cbb_pdfPageSize->currentIndex(),
          .Compression = ui->cbb_pdfCompression->currentIndex(),
          .InOneDoc = ui->cb_pdfInOne->isChecked(),
      });
    case ifTiff:
      return std::make_shared<TProfileFormatInfo>(TTiffProfileFormatInfo{
          .Compression = ui->cbb_tifCompression->currentIndex(),
          .InOneDoc = ui->cb_tiffInOne->isChecked(),
          .BitDepth = ui->cbb_tifBitDepth->currentIndex(),
          .JpegQuality = ui->sksl_tifCompressionQaulity->value(),
          .ZipLevel = ui->cbb_tifZipLevel->currentIndex(),
          .KeepExif = ui->cb_tifExif->isChecked(),
          .KeepIptc = ui->cb_tifIptc->isChecked(),
      });
    case ifGif: {
      TGifProfileFormatInfo Gif;
      Gif.Animated = ui->cb_animatedGif->isChecked();
      Gif.Interlaced = ui->cb_gifInterlaced->isChecked();
      if (Gif.Animated) Gif.DelayMs = GifDelayMsFromText(ui->edt_GifFrame->text());
      return std::make_shared<TProfileFormatInfo>(Gif);
    }
    case ifPcx:
      return std::make_shared<TProfileFormatInfo>(TPcxFormatInfo{
          .Compression = ui->cbb_pcxCompression->currentIndex(),
          .BitDepth = ui->cbb_pcxBitDepth->currentIndex(),
      });
    default:
      break;
  }
  // The other formats keep the job's record in a profile.
  const std::shared_ptr<TFormatInfo> Job = BuildFormatInfo(nullptr);
  return std::visit(
      [](const auto& Record) -> std::shared_ptr<TProfileFormatInfo> {
        using T = std::decay_t<decltype(Record)>;
        if constexpr (std::is_constructible_v<TProfileFormatInfo, T>)
          return std::make_shared<TProfileFormatInfo>(Record);
        return nullptr;
      },
      *Job);
}
}  // namespace lumora
