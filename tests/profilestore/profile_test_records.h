// Profiles for the store tests: builders with every field away from its default, a field-by-field
// comparison, and a fixture that opens a store from the real library in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <variant>

#include "profilestore/profile_store_loader.h"

namespace lumora::test {

// ---- Records with no field at its default ----

inline std::shared_ptr<TShadowInfo> MakeShadow(std::int32_t Angle) {
  // Every field is set, and the angle comes from the caller, so the text and image watermarks get
  // different shadows; a store that drops a field, or writes one shadow for both, fails
  // ExpectSame.
  auto S = std::make_shared<TShadowInfo>();
  S->Angle = Angle;
  S->Distance = 7;
  S->Opacity = 64;
  S->Blur = 3.5f;
  S->Color = 0x00102030;
  return S;
}

// The text and paths below hold characters a markup file must escape (ampersand, angle brackets,
// quotes) as well as non-Latin letters, an empty entry, edge spaces, a tab and a CR LF break;
// ExpectSame compares the list whole, so any escaping, trimming or line-end change shows.
inline std::shared_ptr<TTextWatermarkInfo> MakeTextWatermark() {
  auto T = std::make_shared<TTextWatermarkInfo>();
  TTextInfo& Ti = T->TextInfo;
  Ti.Text = {QStringLiteral("© %Year% <Müller & \"Söhne\">"), QString(),
             QStringLiteral("  spaced\ttab  "), QStringLiteral("日本語 line\r\nbreak")};
  // EdgeEnable false with a set thickness and colour shows that the edge values are kept even
  // while the edge is off.
  Ti.EdgeEnable = false;
  Ti.EdgeThickness = 12.25f;
  Ti.EdgeColor = 0x80FF0000;
  Ti.FontName = QStringLiteral("Liberation Sans");
  Ti.FontColor = 0xFF00FF7F;
  Ti.FontStyle = 0b1011;  // bold, italic, strikeout
  Ti.FontAlign = saRight;
  // Run state, which a profile does not keep.
  Ti.Count = 5;
  Ti.IsPre = true;
  // These run fields are given non-default values so the check in ExpectSame, which expects 0,
  // false and an empty list, shows the store did not keep them.
  Ti.WarterMarkList = {{QStringLiteral("expanded")}};
  // Negative here and 135 for the image watermark, so the sign and the two shadows stay distinct.
  T->Shadow = MakeShadow(-45);
  // The offsets are of opposite sign, so a sign lost on either axis is caught.
  T->Align = {amButtomRight, -12, 34};
  T->Mode = wmTile;
  // 37.5 and -12.75 are exact in binary; ExpectSame compares floats with EXPECT_EQ, so any
  // rounding in the stored text fails.
  T->Scale = 37.5f;
  T->Rotate = -12.75f;
  T->Gap = 3;
  T->Opacity = 42;
  return T;
}

inline std::shared_ptr<TImageWatermarkInfo> MakeImageWatermark() {
  auto I = std::make_shared<TImageWatermarkInfo>();
  // Non-ASCII letters, spaces, an ampersand and angle brackets in the path test escaping in an
  // attribute or text value.
  I->ImageFileName = QStringLiteral("/home/ünï/logo & co/<mark>.png");
  I->Shadow = MakeShadow(135);
  I->Align = {amTopCenter, 5, -6};
  I->Mode = wmTile;
  I->Scale = 0.1f;  // not exact in binary: the file must keep every bit
  // This record names the field rotate, not Rotate as in the text record.
  I->rotate = 270;
  I->Gap = 9;
  I->Opacity = 100;
  return I;
}

// Builds the by-size sub-record, then wraps it with the outer width and height; ExpectSame checks
// both levels, reading the inner one back through bySize().
inline std::shared_ptr<TResizeInfo> MakeBySize() {
  TResizeBySizeInfo S;
  S.Width = 1234.5f;
  // A small value that a fixed few-decimal text form would turn to zero.
  S.Height = 1e-3f;
  S.Unit = 2;
  S.Resolution = 300;
  S.Rule = 3;
  S.Switch = true;
  S.Mode = 2;
  S.Filter = 2;
  S.Background = 0x00ABCDEF;
  auto R = std::make_shared<TResizeInfo>();
  R->ResizeType = rtBySize;
  R->PInfo = std::make_shared<TResizeSubInfo>(S);
  R->Width = 640;
  R->Height = 480;
  return R;
}

// The by-percent form of the resize record, for cases that need the other sub-record kind;
// MakeFullProfile uses MakeBySize.
inline std::shared_ptr<TResizeInfo> MakeByPercent() {
  auto R = std::make_shared<TResizeInfo>();
  R->ResizeType = rtByPercent;
  R->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{250, 0});
  return R;
}

// Only the automatic crop is set and the manual pointer stays null; ExpectSameProfile checks the
// presence of each, so a store that invents the missing one fails.
inline std::shared_ptr<TCropInfo> MakeAutoCrop() {
  auto C = std::make_shared<TCropInfo>();
  C->PCropAuto = std::make_shared<TCropAutoInfo>(TCropAutoInfo{3, 16, 9, coVertical});
  return C;
}

// Mirror of MakeAutoCrop: only the manual crop is present.
inline std::shared_ptr<TCropInfo> MakeManualCrop() {
  auto C = std::make_shared<TCropInfo>();
  C->PCropManual = std::make_shared<TCropManualInfo>(TCropManualInfo{10, 20, 30, 40});
  return C;
}

// A profile with every record present and away from its defaults, around the given format record.
inline TProfile MakeFullProfile(TProfileFormatInfo Format) {
  TProfile P;
  // The format number is taken from the variant's alternative index, so Format and FormatPointer
  // always name the same format; it must be read before Format is moved out on the next lines.
  P.Format = TImageFormat(Format.index());
  P.Name = QStringLiteral("ignored: the store names the entry");
  P.Category = QStringLiteral("Web & <print>");
  P.Description = QStringLiteral("Zwei \"Zeilen\"\nmit Ümlaut");
  // Moved in after its index was read above.
  P.FormatPointer = std::make_shared<TProfileFormatInfo>(std::move(Format));
  P.SizePointer = MakeBySize();
  // Both the text and the image watermark are present in one record, so the store must keep them
  // apart.
  P.WatermarkPointer = std::make_shared<TWatermarkInfo>();
  P.WatermarkPointer->TwmInfo = MakeTextWatermark();
  P.WatermarkPointer->IwmInfo = MakeImageWatermark();
  // ExpectSameProfile expects IsPre false on the loaded record whatever was set here.
  P.CorrectionPointer =
      std::make_shared<TCorrectionInfo>(TCorrectionInfo{-17, 23, -100, 0, 5, true, true});
  // The literal "&amp;" checks that the writer escapes an ampersand again rather than taking it as
  // already escaped, so it comes back as the same five characters.
  P.RenamePointer = std::make_shared<TRenameInfo>(
      TRenameInfo{0, QStringLiteral("<%Name%>_&amp;_\"q\"_'s'_%Date%_é_日本"), true});
  P.BorderPointer =
      std::make_shared<TBorderInfo>(TBorderInfo{1, 2, 3, 4, 0x00C0FFEE, 1, true, true});
  P.CropPointer = MakeAutoCrop();
  return P;
}

// ---- Field-by-field comparison ----

#define LUMORA_SAME_POINTER(Want, Got)                             \
  if (!(Want) || !(Got)) {                                         \
    EXPECT_EQ(bool(Want), bool(Got)) << #Want " presence differs"; \
    return;                                                        \
  }

inline void ExpectSame(const TShadowInfo* Want, const TShadowInfo* Got) {
  // Both null passes; exactly one null fails and returns, so the field checks below never read
  // through a null pointer.
  LUMORA_SAME_POINTER(Want, Got);
  EXPECT_EQ(Want->Angle, Got->Angle);
  EXPECT_EQ(Want->Distance, Got->Distance);
  EXPECT_EQ(Want->Opacity, Got->Opacity);
  EXPECT_EQ(Want->Blur, Got->Blur);
  EXPECT_EQ(Want->Color, Got->Color);
}

inline void ExpectSame(const TAlignInfo& Want, const TAlignInfo& Got) {
  EXPECT_EQ(Want.ModeIdx, Got.ModeIdx);
  EXPECT_EQ(Want.OffsetX, Got.OffsetX);
  EXPECT_EQ(Want.OffsetY, Got.OffsetY);
}

// Count, IsPre and WarterMarkList are set for each run, not stored: they come back at defaults.
inline void ExpectSame(const TTextWatermarkInfo* Want, const TTextWatermarkInfo* Got) {
  LUMORA_SAME_POINTER(Want, Got);
  const TTextInfo& W = Want->TextInfo;
  const TTextInfo& G = Got->TextInfo;
  // QStringList equality checks count, order and each entry, including the empty one.
  EXPECT_EQ(W.Text, G.Text);
  EXPECT_EQ(W.EdgeEnable, G.EdgeEnable);
  EXPECT_EQ(W.EdgeThickness, G.EdgeThickness);
  EXPECT_EQ(W.EdgeColor, G.EdgeColor);
  EXPECT_EQ(W.FontName, G.FontName);
  EXPECT_EQ(W.FontColor, G.FontColor);
  EXPECT_EQ(W.FontStyle, G.FontStyle);
  EXPECT_EQ(W.FontAlign, G.FontAlign);
  EXPECT_EQ(G.Count, 0);
  EXPECT_FALSE(G.IsPre);
  EXPECT_TRUE(G.WarterMarkList.isEmpty());
  // Shadows may be null on either side; the pointer overload handles that.
  ExpectSame(Want->Shadow.get(), Got->Shadow.get());
  ExpectSame(Want->Align, Got->Align);
  EXPECT_EQ(Want->Mode, Got->Mode);
  EXPECT_EQ(Want->Scale, Got->Scale);
  EXPECT_EQ(Want->Rotate, Got->Rotate);
  EXPECT_EQ(Want->Gap, Got->Gap);
  EXPECT_EQ(Want->Opacity, Got->Opacity);
}

inline void ExpectSame(const TImageWatermarkInfo* Want, const TImageWatermarkInfo* Got) {
  LUMORA_SAME_POINTER(Want, Got);
  EXPECT_EQ(Want->ImageFileName, Got->ImageFileName);
  ExpectSame(Want->Shadow.get(), Got->Shadow.get());
  ExpectSame(Want->Align, Got->Align);
  EXPECT_EQ(Want->Mode, Got->Mode);
  EXPECT_EQ(Want->Scale, Got->Scale);
  EXPECT_EQ(Want->rotate, Got->rotate);
  EXPECT_EQ(Want->Gap, Got->Gap);
  EXPECT_EQ(Want->Opacity, Got->Opacity);
}

inline void ExpectSame(const TResizeInfo* Want, const TResizeInfo* Got) {
  LUMORA_SAME_POINTER(Want, Got);
  EXPECT_EQ(Want->ResizeType, Got->ResizeType);
  EXPECT_EQ(Want->Width, Got->Width);
  EXPECT_EQ(Want->Height, Got->Height);
  // Presence is checked here; the blocks below check the kind and fields.
  EXPECT_EQ(bool(Want->PInfo), bool(Got->PInfo));
  // Entered when either side has a by-size sub-record; the ASSERT then needs both, and on failure
  // returns from this helper only, before any null is read.
  if (const TResizeBySizeInfo* W = Want->bySize(), *G = Got->bySize(); W || G) {
    ASSERT_TRUE(W && G) << "by-size sub-record presence differs";
    EXPECT_EQ(W->Width, G->Width);
    EXPECT_EQ(W->Height, G->Height);
    EXPECT_EQ(W->Unit, G->Unit);
    EXPECT_EQ(W->Resolution, G->Resolution);
    EXPECT_EQ(W->Rule, G->Rule);
    EXPECT_EQ(W->Switch, G->Switch);
    EXPECT_EQ(W->Mode, G->Mode);
    EXPECT_EQ(W->Filter, G->Filter);
    EXPECT_EQ(W->Background, G->Background);
  }
  if (const TResizeByPercentInfo* W = Want->byPercent(), *G = Got->byPercent(); W || G) {
    ASSERT_TRUE(W && G) << "by-percent sub-record presence differs";
    EXPECT_EQ(W->Percent, G->Percent);
    EXPECT_EQ(W->Filter, G->Filter);
  }
}

// Visitor for std::visit over two format variants: an exact-type overload wins over the template,
// so same-format pairs compare field by field and any mixed pair falls to the template and returns
// false.
struct FormatFieldsEqual {
  bool operator()(const TJpgFormatInfo& A, const TJpgFormatInfo& B) const {
    return A.Quality == B.Quality && A.Smooth == B.Smooth && A.OptimalHuffman == B.OptimalHuffman &&
           A.Progressive == B.Progressive && A.KeepExif == B.KeepExif && A.KeepIptc == B.KeepIptc;
  }
  bool operator()(const TBmpFormatInfo& A, const TBmpFormatInfo& B) const {
    return A.BitDepth == B.BitDepth && A.Compression == B.Compression;
  }
  bool operator()(const TPngFormatInfo& A, const TPngFormatInfo& B) const {
    return A.BitDepth == B.BitDepth && A.Compression == B.Compression && A.Filter == B.Filter &&
           A.Interlaced == B.Interlaced;
  }
  bool operator()(const TPdfProfileFormatInfo& A, const TPdfProfileFormatInfo& B) const {
    return A.PageSizeIndex == B.PageSizeIndex && A.Compression == B.Compression &&
           A.InOneDoc == B.InOneDoc;
  }
  bool operator()(const TTgaFormatInfo& A, const TTgaFormatInfo& B) const {
    return A.BitDepth == B.BitDepth && A.Compression == B.Compression;
  }
  bool operator()(const TTiffProfileFormatInfo& A, const TTiffProfileFormatInfo& B) const {
    return A.Compression == B.Compression && A.InOneDoc == B.InOneDoc && A.BitDepth == B.BitDepth &&
           A.JpegQuality == B.JpegQuality && A.ZipLevel == B.ZipLevel && A.KeepExif == B.KeepExif &&
           A.KeepIptc == B.KeepIptc;
  }
  bool operator()(const TGifProfileFormatInfo& A, const TGifProfileFormatInfo& B) const {
    return A.DelayMs == B.DelayMs && A.Animated == B.Animated && A.Interlaced == B.Interlaced;
  }
  // This format has no fields to compare, so two of them are always equal.
  bool operator()(const TPsdFormatInfo&, const TPsdFormatInfo&) const { return true; }
  bool operator()(const TPcxFormatInfo& A, const TPcxFormatInfo& B) const {
    return A.Compression == B.Compression && A.BitDepth == B.BitDepth;
  }
  bool operator()(const TIcoFormatInfo& A, const TIcoFormatInfo& B) const {
    return A.Colors256 == B.Colors256 && A.AutoSize == B.AutoSize && A.Sizes == B.Sizes;
  }
  template <typename A, typename B>
  bool operator()(const A&, const B&) const {
    return false;
  }
};

inline void ExpectSameProfile(const TProfile& Want, const TProfile& Got) {
  EXPECT_EQ(Want.Format, Got.Format);
  // Name is compared too, so a caller expecting a stored entry must set Want.Name to the entry's
  // name.
  EXPECT_EQ(Want.Name, Got.Name);
  EXPECT_EQ(Want.Category, Got.Category);
  EXPECT_EQ(Want.Description, Got.Description);
  EXPECT_EQ(bool(Want.FormatPointer), bool(Got.FormatPointer));
  if (Want.FormatPointer && Got.FormatPointer) {
    // Reached only when both are present; the presence check above already failed otherwise.
    EXPECT_TRUE(std::visit(FormatFieldsEqual{}, *Want.FormatPointer, *Got.FormatPointer))
        << "format record differs";
  }
  ExpectSame(Want.SizePointer.get(), Got.SizePointer.get());
  EXPECT_EQ(bool(Want.WatermarkPointer), bool(Got.WatermarkPointer));
  if (Want.WatermarkPointer && Got.WatermarkPointer) {
    ExpectSame(Want.WatermarkPointer->TwmInfo.get(), Got.WatermarkPointer->TwmInfo.get());
    ExpectSame(Want.WatermarkPointer->IwmInfo.get(), Got.WatermarkPointer->IwmInfo.get());
  }
  EXPECT_EQ(bool(Want.CorrectionPointer), bool(Got.CorrectionPointer));
  if (const TCorrectionInfo* W = Want.CorrectionPointer.get(), *G = Got.CorrectionPointer.get();
      W && G) {
    EXPECT_EQ(W->Brightness, G->Brightness);
    EXPECT_EQ(W->Contrast, G->Contrast);
    EXPECT_EQ(W->Saturation, G->Saturation);
    EXPECT_EQ(W->Blur, G->Blur);
    EXPECT_EQ(W->Sharpen, G->Sharpen);
    EXPECT_EQ(W->Grayscale, G->Grayscale);
    // IsPre is not carried by the store; it must load as false.
    EXPECT_FALSE(G->IsPre);
  }
  EXPECT_EQ(bool(Want.RenamePointer), bool(Got.RenamePointer));
  if (const TRenameInfo* W = Want.RenamePointer.get(), *G = Got.RenamePointer.get(); W && G) {
    EXPECT_EQ(W->Index, G->Index);
    EXPECT_EQ(W->Wild, G->Wild);
    EXPECT_EQ(W->IsAdvance, G->IsAdvance);
  }
  EXPECT_EQ(bool(Want.BorderPointer), bool(Got.BorderPointer));
  if (const TBorderInfo* W = Want.BorderPointer.get(), *G = Got.BorderPointer.get(); W && G) {
    EXPECT_EQ(W->Left, G->Left);
    EXPECT_EQ(W->Right, G->Right);
    EXPECT_EQ(W->Top, G->Top);
    EXPECT_EQ(W->Bottom, G->Bottom);
    EXPECT_EQ(W->Color, G->Color);
    EXPECT_EQ(W->BorderMethod, G->BorderMethod);
    EXPECT_EQ(W->ApplyBorder, G->ApplyBorder);
    EXPECT_EQ(W->Mode, G->Mode);
  }
  EXPECT_EQ(bool(Want.CropPointer), bool(Got.CropPointer));
  if (const TCropInfo* W = Want.CropPointer.get(), *G = Got.CropPointer.get(); W && G) {
    // Both crop kinds are checked for presence, then each present pair field by field.
    EXPECT_EQ(bool(W->PCropAuto), bool(G->PCropAuto));
    EXPECT_EQ(bool(W->PCropManual), bool(G->PCropManual));
    if (W->PCropAuto && G->PCropAuto) {
      EXPECT_EQ(W->PCropAuto->RatioIdx, G->PCropAuto->RatioIdx);
      EXPECT_EQ(W->PCropAuto->ScaleWidth, G->PCropAuto->ScaleWidth);
      EXPECT_EQ(W->PCropAuto->ScaleHeight, G->PCropAuto->ScaleHeight);
      EXPECT_EQ(W->PCropAuto->Orientation, G->PCropAuto->Orientation);
    }
    if (W->PCropManual && G->PCropManual) {
      EXPECT_EQ(W->PCropManual->Top, G->PCropManual->Top);
      EXPECT_EQ(W->PCropManual->Left, G->PCropManual->Left);
      EXPECT_EQ(W->PCropManual->Width, G->PCropManual->Width);
      EXPECT_EQ(W->PCropManual->Height, G->PCropManual->Height);
    }
  }
}

#undef LUMORA_SAME_POINTER

// ---- A store from the real library in a fresh folder ----

class StoreTest : public testing::Test {
 protected:
  // Each test gets a new temporary folder; the store is opened on a profile subfolder inside it.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Folder = Dir.filePath(QStringLiteral("profile"));
    Store = OpenStore(Folder);
    // A failed assert in SetUp stops the test before its body runs.
    ASSERT_TRUE(Store);
  }

  // A new store object on Folder, loaded; null when the library cannot be loaded.
  static std::unique_ptr<IKtProfileManager> OpenStore(const QString& Folder) {
    // The result carries either a store or a Reason text, which is printed when loading fails.
    TProfileStoreLoad Load = LoadProfileStore();
    EXPECT_TRUE(Load.Store) << Load.Reason.toStdString();
    if (!Load.Store) return nullptr;
    // Init takes the folder with a trailing slash, the same form FileOf builds; its failure is
    // reported but the store is still loaded and returned.
    EXPECT_TRUE(Load.Store->Init(Folder + u'/'));
    // Loading must follow Init, so GetProfiles reflects the files already in the folder.
    Load.Store->LoadProfiles();
    return std::move(Load.Store);
  }

  // Names in the order GetProfiles gives them.
  static QStringList Names(const IKtProfileManager& S) {
    QStringList Result;
    for (const TProfile* P : S.GetProfiles())
      Result.append(P->Name);
    return Result;
  }

  // First entry with that name, or null when none matches.
  static const TProfile* Entry(const IKtProfileManager& S, const QString& Name) {
    for (const TProfile* P : S.GetProfiles())
      if (P->Name == Name) return P;
    return nullptr;
  }

  // The file expected to hold the entry of that name, so tests can read or alter it directly.
  QString FileOf(const QString& Name) const {
    return Folder + u'/' + Name + QStringLiteral(".xml");
  }

  static QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    // An unopenable file gives an empty array, the same as an empty file.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  static void WriteAll(const QString& Path, const QByteArray& Bytes) {
    QFile F(Path);
    // An assert failure here ends only this helper, not the calling test.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(F.write(Bytes), Bytes.size());
  }

  // Declared before Store, so members are destroyed in reverse order: Store goes before the
  // temporary folder is removed.
  QTemporaryDir Dir;
  QString Folder;
  std::unique_ptr<IKtProfileManager> Store;
};

}  // namespace lumora::test
