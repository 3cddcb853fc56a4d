/*
 * Works out picture sizes for a resize by percentage or to a box, with borders, and applies the
 * result to an image; it also loads resize presets from XML files in a folder. Init sets the
 * preset folder, and LoadResizePreset must follow it to read every .xml file there. Each file is
 * added only when it parses completely, and percentage presets are kept in rising order. The size
 * path goes from GetResizeBox through GetResizeSize to GetResampleSize. ResampleImage scales the
 * picture to that size and cuts rule 3 to the box; ResizeImage places a rule 2 picture centred on
 * a canvas of GetCenterCanvasSize.
 */
#include "geometry/resize_manager.h"

#include "base/color.h"
#include "base/rounding.h"
#include "base/utility.h"
#include "geometry/crop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

namespace lumora {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Messages are translated in the "TKtResizeManager" context, the same context as the manager's own
// strings.
QString Tr(const char* Text) {
  return QCoreApplication::translate("TKtResizeManager", Text);
}

// Percent x Size / 100 rounded; the product of two ints is exact in a double, so a true half
// stays a half and goes to the even neighbour.
int PercentOf(double Percent, int Size) {
  // 50 % of 101 is 50.5 and gives 50; 50 % of 103 is 51.5 and gives 52.
  return RoundHalfEven(Percent * Size / 100.0);
}

// One preset file's content, committed only when the whole file was read without error.
struct TParsedFile {
  // Filled by one reader and thrown away when it reports an error, so a bad file adds no presets
  // at all.
  QList<TResizePreset> SizePresets;
  QList<TResizePreset> PercentPresets;
};

class TPresetFileReader {
 public:
  explicit TPresetFileReader(QIODevice* Device) : FXml(Device) {}

  // Empty on success, else what went wrong.
  QString Read(TParsedFile& Out) {
    // Depth counts open elements: 1 is the root, whose Name labels every preset in the file; 2
    // must be SizeSettings; 3 holds the preset elements. Deeper elements and other names are
    // skipped.
    int Depth = 0;
    bool HasName = false;
    bool InSizeSettings = false;
    QString Name;
    while (!FXml.atEnd()) {
      const QXmlStreamReader::TokenType Token = FXml.readNext();
      if (Token == QXmlStreamReader::StartElement) {
        ++Depth;
        const QStringView Tag = FXml.name();
        if (Depth == 1) {
          HasName = FXml.attributes().hasAttribute(QStringLiteral("Name"));
          Name = FXml.attributes().value(QStringLiteral("Name")).toString();
        } else if (Depth == 2) {
          // A root without a Name attribute turns off every SizeSettings block in the file, so its
          // presets are ignored without an error.
          InSizeSettings = HasName && Tag == QStringLiteral("SizeSettings");
        } else if (Depth == 3 && InSizeSettings) {
          if (Tag == QStringLiteral("BySize")) {
            TResizeBySizeInfo Info;
            // A bad attribute stops the read at once; the half-filled Out is discarded by
            // LoadResizePreset.
            if (!ReadBySize(Info)) return FError;
            Out.SizePresets.append(MakePreset(Name, rtBySize, Info));
          } else if (Tag == QStringLiteral("ByPercent")) {
            TResizeByPercentInfo Info;
            if (!ReadByPercent(Info)) return FError;
            Out.PercentPresets.append(MakePreset(Name, rtByPercent, Info));
          }
        }
      } else if (Token == QXmlStreamReader::EndElement) {
        // Checked before the decrement, so the flag drops when SizeSettings itself closes.
        if (Depth == 2) InSizeSettings = false;
        --Depth;
      }
    }
    // Malformed XML, including a file cut short, is reported with the reader's own position and
    // message.
    if (FXml.hasError()) {
      return Tr("line %1, column %2: %3")
          .arg(FXml.lineNumber())
          .arg(FXml.columnNumber())
          .arg(FXml.errorString());
    }
    return {};
  }

 private:
  template <typename Sub>
  static TResizePreset MakePreset(const QString& Name, TResizeType Type, const Sub& Info) {
    // Each preset gets its own freshly allocated info, so presets built from one file share
    // nothing.
    auto Resize = std::make_shared<TResizeInfo>();
    Resize->ResizeType = Type;
    Resize->PInfo = std::make_shared<TResizeSubInfo>(Info);
    return TResizePreset{Name, Resize};
  }

  // An optional whole-number attribute; false (with FError set) when present but not a number.
  bool ReadInt(const char* Attribute, int Default, int& Value) {
    // A missing attribute takes Default; a present one must parse in base 10, so "12.5" or "" sets
    // FError and fails.
    const QString Key = QString::fromLatin1(Attribute);
    const QXmlStreamAttributes Attributes = FXml.attributes();
    if (!Attributes.hasAttribute(Key)) {
      Value = Default;
      return true;
    }
    const QString Text = Attributes.value(Key).toString();
    bool Ok = false;
    Value = Text.toInt(&Ok, 10);
    if (!Ok) {
      FError = Tr("line %1: attribute \"%2\" is not a whole number: \"%3\"")
                   .arg(FXml.lineNumber())
                   .arg(Key, Text);
    }
    return Ok;
  }

  bool ReadBySize(TResizeBySizeInfo& Info) {
    // Each missing attribute takes the default written beside it; the first attribute that fails
    // to parse ends the read.
    int Width, Height, Unit, Resolution, Rule, Mode, Filter, Background;
    if (!ReadInt("width", 1204, Width) || !ReadInt("height", 768, Height) ||
        !ReadInt("unit", 0, Unit) || !ReadInt("resolution", 300, Resolution) ||
        !ReadInt("rule", 0, Rule) || !ReadInt("mode", 0, Mode) || !ReadInt("filter", 1, Filter) ||
        !ReadInt("background", 0, Background))
      return false;
    Info.Width = static_cast<float>(Width);
    Info.Height = static_cast<float>(Height);
    Info.Unit = static_cast<std::uint8_t>(Unit);
    Info.Resolution = Resolution;
    Info.Rule = static_cast<std::uint8_t>(Rule);
    Info.Mode = static_cast<std::uint8_t>(Mode);
    Info.Filter = Filter;
    Info.Background = static_cast<TColor>(Background);
    // Only the exact text "true" turns the orientation switch on; any other value, or none, leaves
    // it off.
    Info.Switch = FXml.attributes().value(QStringLiteral("switch")) == QStringLiteral("true");
    return true;
  }

  bool ReadByPercent(TResizeByPercentInfo& Info) {
    // Percent is read first, and a bad percent leaves filter unread.
    return ReadInt("percent", 100, Info.Percent) && ReadInt("filter", 1, Info.Filter);
  }

  QXmlStreamReader FXml;
  QString FError;
};

}  // namespace

// 0 is nearest neighbour and 2 is bicubic; 1 and every other value fall back to bilinear.
imaging::ResampleFilter ResampleFilterOf(int Filter) {
  switch (Filter) {
    case 0:
      return imaging::ResampleFilter::Nearest;
    case 2:
      return imaging::ResampleFilter::Bicubic;
    default:
      return imaging::ResampleFilter::Bilinear;
  }
}

// Inches multiply by the resolution and millimetres also divide by 25.4: 4 in at 300 gives 1200
// px, and 100 mm at 254 gives 1000 px. Pixel values are only rounded.
void GetResizeBox(const TResizeBySizeInfo& Info, int Ow, int Oh, int& Width, int& Height) {
  const double W = Info.Width;
  const double H = Info.Height;
  switch (Info.Unit) {
    case kUnitInch:
      Width = RoundHalfEven(Info.Resolution * W);
      Height = RoundHalfEven(Info.Resolution * H);
      break;
    case kUnitMillimetre:
      Width = RoundHalfEven(Info.Resolution * W / kMillimetresPerInch);
      Height = RoundHalfEven(Info.Resolution * H / kMillimetresPerInch);
      break;
    default:
      Width = RoundHalfEven(W);
      Height = RoundHalfEven(H);
      break;
  }
  // The switch swaps the box to match the picture's orientation: a 3000x2000 picture with an
  // 800x1200 box gets 1200x800. A square picture or box is never swapped.
  if (Info.Switch && ((Oh < Ow && Height > Width) || (Oh > Ow && Height < Width)))
    std::swap(Width, Height);
}

// The share of each box side the picture leaves empty: box 1000, picture 800 gives 0.2. A zero box
// side leaves that field as TBlankScale sets it.
TBlankScale BlankFraction(QSize Box, QSize Picture) {
  TBlankScale Blank;
  if (Box.width() != 0)
    Blank.X = static_cast<float>(static_cast<double>(Box.width() - Picture.width()) / Box.width());
  if (Box.height() != 0)
    Blank.Y =
        static_cast<float>(static_cast<double>(Box.height() - Picture.height()) / Box.height());
  return Blank;
}

bool TKtResizeManager::Init(const QString& PresetPath) {
  // Cleared first, so any failure leaves no folder set and a later load finds no presets.
  FPresetPath.clear();
  if (PresetPath.trimmed().isEmpty()) return false;
  // A missing folder is created; false when it cannot be.
  if (!QFileInfo(PresetPath).isDir() && !ForceFolders(PresetPath)) return false;
  FPresetPath = AddPathDelimiter(PresetPath);
  return true;
}

bool TKtResizeManager::LoadResizePreset() {
  FPercentPresets.clear();
  FSizePersets.clear();
  FLoadErrors.clear();
  // With no folder the lists stay empty and the load counts as a success.
  if (FPresetPath.isEmpty()) return true;

  QFileInfoList Files;
  for (const QFileInfo& Entry :
       QDir(FPresetPath).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
    // The extension is matched in any case, so ".XML" counts too.
    if (Entry.fileName().toLower().endsWith(QStringLiteral(".xml"))) Files.append(Entry);
  }
  // The folder listing's own order depends on the file system; name order makes the size preset
  // list and the order of equal percentages the same everywhere.
  std::sort(Files.begin(), Files.end(), [](const QFileInfo& A, const QFileInfo& B) {
    // Case-insensitive order, with the exact comparison only to break ties such as "a.xml" and
    // "A.xml", so the order is total.
    const int ByName = A.fileName().compare(B.fileName(), Qt::CaseInsensitive);
    return ByName != 0 ? ByName < 0 : A.fileName() < B.fileName();
  });

  for (const QFileInfo& Entry : Files) {
    QFile File(Entry.filePath());
    TParsedFile Parsed;
    QString Error;
    if (!File.open(QIODevice::ReadOnly)) {
      Error = File.errorString();
    } else {
      Error = TPresetFileReader(&File).Read(Parsed);
    }
    // A file that fails is skipped whole; loading goes on with the rest and the error is kept for
    // the caller.
    if (!Error.isEmpty()) {
      FLoadErrors.append(
          Tr("The resize preset \"%1\" could not be read: %2").arg(Entry.filePath(), Error));
      continue;
    }
    FSizePersets.append(Parsed.SizePresets);
    for (const TResizePreset& Preset : Parsed.PercentPresets) {
      const int Percent = Preset.Info->byPercent()->Percent;
      // Inserted before the first greater percentage: with 25, 50, 50 loaded, a new 50 goes after
      // the second 50, so equal values keep load order.
      const auto Before = std::find_if(
          FPercentPresets.begin(), FPercentPresets.end(),
          [&](const TResizePreset& P) { return P.Info->byPercent()->Percent > Percent; });
      FPercentPresets.insert(Before, Preset);
    }
  }
  // False when any file failed, even though the other files' presets are loaded.
  return FLoadErrors.isEmpty();
}

// The pointer refers into the list, so the next LoadResizePreset, which clears the lists, leaves
// it dangling.
const TResizePreset* TKtResizeManager::GetPercentPreset(int Index) const {
  if (Index < 0 || Index >= FPercentPresets.size()) return nullptr;
  return &FPercentPresets[Index];
}

const TResizePreset* TKtResizeManager::GetSizePreset(int Index) const {
  if (Index < 0 || Index >= FSizePersets.size()) return nullptr;
  return &FSizePersets[Index];
}

// Width and Height are not written when the info's type does not match its sub-info, so callers
// start them at the original size.
void TKtResizeManager::GetResizeSize(int Ow, int Oh, const TResizeInfo* Info, int& Width,
                                     int& Height) {
  if (!Info || !Info->PInfo) {
    Width = Ow;
    Height = Oh;
    return;
  }
  if (Info->ResizeType == rtByPercent) {
    if (const TResizeByPercentInfo* P = Info->byPercent()) {
      Width = PercentOf(P->Percent, Ow);
      Height = PercentOf(P->Percent, Oh);
    }
    return;
  }
  const TResizeBySizeInfo* S = Info->bySize();
  if (Info->ResizeType != rtBySize || !S) return;

  int W = 0, H = 0;
  GetResizeBox(*S, Ow, Oh, W, H);
  // Rule 0 passes the box through ScaleToFit for the picture; other rules keep the box as it is,
  // and GetResampleSize handles rules 2 and 3.
  if (S->Rule == 0) ScaleToFit(Ow, Oh, W, H, W, H);
  // Mode 1 keeps the original when the result would shrink either side, mode 2 when it would grow
  // either side: with an 800x600 picture and a 1024x768 box, mode 1 gives 1024x768 and mode 2
  // gives 800x600.
  if ((S->Mode == 1 && (W < Ow || H < Oh)) || (S->Mode == 2 && (W > Ow || H > Oh))) {
    W = Ow;
    H = Oh;
  }
  Width = W;
  Height = H;
}

void TKtResizeManager::GetResampleSize(int Ow, int Oh, const TResizeInfo* Info, int& Width,
                                       int& Height) {
  if (!Info || !Info->PInfo) {
    Width = Ow;
    Height = Oh;
    return;
  }
  // The incoming Width and Height are the fallback GetResizeSize leaves in place when it does not
  // apply.
  int W = Width, H = Height;
  GetResizeSize(Ow, Oh, Info, W, H);
  const TResizeBySizeInfo* S = Info->ResizeType == rtBySize ? Info->bySize() : nullptr;
  // Rule 2 fits the picture inside the box, and the canvas later pads it out; rule 3 covers the
  // box, and the excess is cut afterwards.
  if (S && S->Rule == 2) {
    ScaleToFit(Ow, Oh, W, H, W, H);
  } else if (S && S->Rule == 3) {
    FitCrop(Ow, Oh, W, H, W, H);
  }
  Width = W;
  Height = H;
}

void TKtResizeManager::FitCrop(int Ow, int Oh, int Iw, int Ih, int& W, int& H) {
  // A zero original side leaves W and H unchanged.
  if (Ow == 0 || Oh == 0) return;
  if (Ow > 0 && Oh > 0 && Iw >= 0 && Ih >= 0) {
    // Exact in integers: 1000 / 3000 as a double lies below one third and would leave the
    // picture a row short of the box, a row of background in the output.
    if (qint64(Iw) * Oh >= qint64(Ih) * Ow) {
      W = std::max(1, Iw);
      H = int(std::max<qint64>(1, qint64(Oh) * Iw / Ow));
    } else {
      W = int(std::max<qint64>(1, qint64(Ow) * Ih / Oh));
      H = std::max(1, Ih);
    }
    return;
  }
  // Negative sizes take the floating path and are truncated through TruncScaled, and each side is
  // held to at least 1.
  const double Scale = std::max(static_cast<double>(Iw) / Ow, static_cast<double>(Ih) / Oh);
  W = std::max(1, TruncScaled(Ow, Scale));
  H = std::max(1, TruncScaled(Oh, Scale));
}

void TKtResizeManager::GetTargertSize(const TResizeInfo* PRs, const TBorderInfo* Pb,
                                      const imaging::ReaderParams& Params, int& Tw, int& Th) {
  Tw = Params.width;
  Th = Params.height;
  if (PRs) GetResizeSize(Params.width, Params.height, PRs, Tw, Th);
  // Border values are added as pixels here whatever BorderMethod says.
  if (Pb && Pb->ApplyBorder) {
    Tw += Pb->Left + Pb->Right;
    Th += Pb->Top + Pb->Bottom;
  }
}

bool TKtResizeManager::GetCenterCanvasSize(const TResizeInfo* Info, const TBorderInfo* BorderInfo,
                                           int Ow, int Oh, int& W, int& H) {
  const TResizeBySizeInfo* S = Info && Info->ResizeType == rtBySize ? Info->bySize() : nullptr;
  // Only rule 2 has a canvas, and only when the resize changes the size; otherwise the picture is
  // already its final size.
  if (!S || S->Rule != 2) return false;
  int Cw = Ow, Ch = Oh;
  GetResizeSize(Ow, Oh, Info, Cw, Ch);
  if (Cw == Ow && Ch == Oh) return false;

  if (BorderInfo && BorderInfo->ApplyBorder) {
    // Method 1 treats the border sides as percentages of the resampled size: Rw 800 with Left and
    // Right at 5 adds 40 + 40 = 80.
    if (BorderInfo->BorderMethod == 1) {
      int Rw = Ow, Rh = Oh;
      GetResampleSize(Ow, Oh, Info, Rw, Rh);
      // The per-cent factors are held in 32-bit floats here, unlike in the border step itself, so
      // a width such as 5 % of 1010 comes out as 51 on the canvas and 50 in the border.
      const double Fw = static_cast<float>(Rw / 100.0);
      const double Fh = static_cast<float>(Rh / 100.0);
      Cw += RoundHalfEven(BorderInfo->Left * Fw) + RoundHalfEven(Fw * BorderInfo->Right);
      Ch += RoundHalfEven(BorderInfo->Top * Fh) + RoundHalfEven(Fh * BorderInfo->Bottom);
    } else {
      Cw += BorderInfo->Left + BorderInfo->Right;
      Ch += BorderInfo->Top + BorderInfo->Bottom;
    }
  }
  W = Cw;
  H = Ch;
  return true;
}

void TKtResizeManager::ResampleImage(const TResizeInfo* Info, QImage& Image, QRgb Background,
                                     QSize Stored) {
  if (!Info || !Info->PInfo || Image.isNull()) return;
  // Sizes always follow the stored size, so a picture decoded at a reduced size ends exactly as
  // a full decode would.
  const int Ow = Stored.isValid() ? Stored.width() : Image.width();
  const int Oh = Stored.isValid() ? Stored.height() : Image.height();
  int W = Ow, H = Oh;
  GetResampleSize(Ow, Oh, Info, W, H);

  const TResizeBySizeInfo* S = Info->ResizeType == rtBySize ? Info->bySize() : nullptr;
  const TResizeByPercentInfo* P = Info->ResizeType == rtByPercent ? Info->byPercent() : nullptr;
  if (!S && !P) return;
  QImage Result = Image;
  if (Image.size() != QSize(W, H)) {
    // The filter comes from whichever sub-info applies; a failed resample returns and leaves Image
    // as it was.
    Result = imaging::resample(Image, QSize(W, H), ResampleFilterOf(S ? S->Filter : P->Filter));
    if (Result.isNull()) return;
  }
  // The box comes from GetResizeSize, and the covering picture is cut centred, with Background
  // filling any gap.
  if (S && S->Rule == 3) {
    // Cut even when no resampling was needed: a picture that covers the box at its own size
    // must still end at the box size.
    int Bw = Ow, Bh = Oh;
    GetResizeSize(Ow, Oh, Info, Bw, Bh);
    const QSize Box(Bw, Bh);
    if (Result.size() != Box) {
      QImage Cut = imaging::resizeCanvas(Result, Box, imaging::centredOffset(Result.size(), Box),
                                         Background);
      if (!Cut.isNull()) Result = std::move(Cut);
    }
  }
  Image = std::move(Result);
}

void TKtResizeManager::ResizeImage(const TResizeInfo* Info, const TBorderInfo* BorderInfo,
                                   QImage& Image, QSize Stored) {
  if (Image.isNull()) return;
  int W = 0, H = 0;
  // Sizes come from Stored, not from Image; Image itself is centred on the canvas as it stands.
  if (!GetCenterCanvasSize(Info, BorderInfo, Stored.width(), Stored.height(), W, H)) return;
  const QSize Canvas(W, H);
  // GetCenterCanvasSize returned true, so Info is by size and bySize() is set.
  QImage Result = imaging::resizeCanvas(Image, Canvas, imaging::centredOffset(Image.size(), Canvas),
                                        ColorToRgb(Info->bySize()->Background));
  if (!Result.isNull()) Image = std::move(Result);
}

void GetOutputSize(const TResizeInfo* Resize, const TBorderInfo* Border, int Ow, int Oh, int& Tw,
                   int& Th) {
  // Without border info the output size is reported as 0x0.
  if (!Border) {
    Tw = 0;
    Th = 0;
    return;
  }
  int W = Ow, H = Oh;
  if (Resize) TKtResizeManager::GetResizeSize(Ow, Oh, Resize, W, H);
  if (Border->ApplyBorder) {
    if (Border->BorderMethod == 1) {
      int Rw = Ow, Rh = Oh;
      if (Resize) TKtResizeManager::GetResampleSize(Ow, Oh, Resize, Rw, Rh);
      // The two sides' percentages are added and rounded once: 5 % and 5 % of 1010 give 101.
      // GetCenterCanvasSize rounds each side separately instead.
      W += PercentOf(Border->Left + Border->Right, Rw);
      H += PercentOf(Border->Top + Border->Bottom, Rh);
    } else {
      W += Border->Left + Border->Right;
      H += Border->Top + Border->Bottom;
    }
  }
  Tw = W;
  Th = H;
}

// Each axis takes its own maximum after the crop, so width and height can come from different
// outputs; an empty list gives 0x0.
QSize GetLargestOutputSize(const QList<QSize>& OutputSizes, const TCropInfo* Crop) {
  int MaxW = 0, MaxH = 0;
  for (const QSize& Size : OutputSizes) {
    int W = Size.width(), H = Size.height();
    ApplyCropToSize(Crop, W, H);
    MaxW = std::max(MaxW, W);
    MaxH = std::max(MaxH, H);
  }
  return QSize(MaxW, MaxH);
}

double ConvertResizeUnit(double Value, int FromUnit, int ToUnit, int Resolution) {
  const auto Known = [](int Unit) { return Unit >= kUnitPixel && Unit <= kUnitMillimetre; };
  // An unknown unit on either side returns Value unchanged, and so do equal units, which have no
  // case of their own.
  if (!Known(FromUnit) || !Known(ToUnit)) return Value;
  // A resolution below 1 leaves conversions from pixels unchanged instead of dividing by it;
  // conversions to pixels still multiply.
  const bool Valid = Resolution >= 1;
  switch (FromUnit * 3 + ToUnit) {
    case kUnitPixel * 3 + kUnitInch:
      // 1200 px at 300 gives 4 in; 4 in gives 101.6 mm.
      return Valid ? Value / Resolution : Value;
    case kUnitPixel * 3 + kUnitMillimetre:
      return Valid ? Value * kMillimetresPerInch / Resolution : Value;
    case kUnitInch * 3 + kUnitPixel:
      return Value * Resolution;
    case kUnitInch * 3 + kUnitMillimetre:
      return Value * kMillimetresPerInch;
    case kUnitMillimetre * 3 + kUnitPixel:
      return Value / kMillimetresPerInch * Resolution;
    case kUnitMillimetre * 3 + kUnitInch:
      return Value / kMillimetresPerInch;
    default:
      return Value;
  }
}

// The limits of 1 and 9999 pixels in the unit: at 300, in inches, about 0.0033 and 33.33.
void GetResizeUnitBounds(int Unit, int Resolution, double& Min, double& Max) {
  Min = ConvertResizeUnit(1, kUnitPixel, Unit, Resolution);
  Max = ConvertResizeUnit(9999, kUnitPixel, Unit, Resolution);
}

}  // namespace lumora
