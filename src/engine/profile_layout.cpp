#include "engine/profile_layout.h"

#include <array>
#include <cstring>
#include <utility>
#include <variant>

#include "geometry/rounding.h"

namespace lumora {

namespace {

static_assert(std::variant_size_v<TProfileFormatInfo> == kImageFormatCount);

constexpr std::array<qsizetype, kImageFormatCount> kFormatRecordSizes{16, 8, 16, 12, 16,
                                                                      24, 8, 4,  8,  3};

// Writes little-endian values at fixed offsets. Byte by byte, so neither the host's byte order nor
// the alignment of the caller's buffer matters. Callers check the buffer size first.
class LeWriter {
 public:
  explicit LeWriter(std::span<char> Out) : FOut(Out) {}

  void U8(std::size_t At, std::uint8_t Value) { FOut[At] = static_cast<char>(Value); }
  void Bool(std::size_t At, bool Value) { U8(At, Value ? 1 : 0); }
  void U32(std::size_t At, std::uint32_t Value) {
    for (std::size_t I = 0; I < 4; ++I)
      U8(At + I, static_cast<std::uint8_t>(Value >> (8 * I)));
  }
  void I32(std::size_t At, std::int32_t Value) { U32(At, static_cast<std::uint32_t>(Value)); }
  void F32(std::size_t At, float Value) {
    std::uint32_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    U32(At, Bits);
  }

 private:
  std::span<char> FOut;
};

// Reads little-endian values at fixed offsets. A byte outside the values of its field marks the
// whole record as bad instead of being clamped, so a damaged profile is refused, not half-applied.
class LeReader {
 public:
  explicit LeReader(QByteArrayView In) : FIn(In) {}

  bool Ok() const { return FOk; }

  std::uint8_t U8(qsizetype At) const { return static_cast<std::uint8_t>(FIn[At]); }
  std::uint32_t U32(qsizetype At) const {
    std::uint32_t Value = 0;
    for (qsizetype I = 0; I < 4; ++I)
      Value |= std::uint32_t{U8(At + I)} << (8 * I);
    return Value;
  }
  std::int32_t I32(qsizetype At) const { return static_cast<std::int32_t>(U32(At)); }
  float F32(qsizetype At) const {
    const std::uint32_t Bits = U32(At);
    float Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
  }
  bool Bool(qsizetype At) {
    const std::uint8_t Value = U8(At);
    if (Value > 1) FOk = false;
    return Value == 1;
  }
  // An enumeration stored in one byte, valid from 0 to Max.
  std::uint8_t Enum(qsizetype At, std::uint8_t Max) {
    const std::uint8_t Value = U8(At);
    if (Value > Max) FOk = false;
    return Value;
  }
  // A set stored in one byte; only the bits of Mask may be present.
  std::uint8_t Set(qsizetype At, std::uint8_t Mask) {
    const std::uint8_t Value = U8(At);
    if ((Value & ~Mask) != 0) FOk = false;
    return Value;
  }
  void Fail() { FOk = false; }

 private:
  QByteArrayView FIn;
  bool FOk = true;
};

// Shared shape of every record: size check, then the record's own field writer or reader.
template <class Record, class WriteFields>
bool EncodeSized(const Record& Info, std::span<char> Out, qsizetype Size, WriteFields Write) {
  if (static_cast<qsizetype>(Out.size()) != Size) return false;
  LeWriter W(Out);
  Write(W, Info);
  return true;
}

template <class Record, class ReadFields>
std::optional<Record> DecodeSized(QByteArrayView Bytes, qsizetype Size, ReadFields Read) {
  if (Bytes.size() != Size) return std::nullopt;
  LeReader R(Bytes);
  Record Info;
  Read(R, Info);
  if (!R.Ok()) return std::nullopt;
  return Info;
}

// The whole of a buffer, for the zero-filled encoders.
std::span<char> Whole(QByteArray& Bytes) {
  return {Bytes.data(), static_cast<std::size_t>(Bytes.size())};
}

// ---- Format fields, one pair per format ----

void Write(LeWriter& W, const TJpgFormatInfo& I) {
  W.I32(0, I.Quality);
  W.I32(8, I.Smooth);
  W.Bool(12, I.OptimalHuffman);
  W.Bool(13, I.Progressive);
  W.Bool(14, I.KeepExif);
  W.Bool(15, I.KeepIptc);
}
void Read(LeReader& R, TJpgFormatInfo& I) {
  I.Quality = R.I32(0);
  I.Smooth = R.I32(8);
  I.OptimalHuffman = R.Bool(12);
  I.Progressive = R.Bool(13);
  I.KeepExif = R.Bool(14);
  I.KeepIptc = R.Bool(15);
}

void Write(LeWriter& W, const TBmpFormatInfo& I) {
  W.I32(0, I.BitDepth);
  W.I32(4, I.Compression);
}
void Read(LeReader& R, TBmpFormatInfo& I) {
  I.BitDepth = R.I32(0);
  I.Compression = R.I32(4);
}

void Write(LeWriter& W, const TPngFormatInfo& I) {
  W.I32(0, I.BitDepth);
  W.I32(4, I.Compression);
  W.I32(8, I.Filter);
  W.Bool(12, I.Interlaced);
}
void Read(LeReader& R, TPngFormatInfo& I) {
  I.BitDepth = R.I32(0);
  I.Compression = R.I32(4);
  I.Filter = R.I32(8);
  I.Interlaced = R.Bool(12);
}

void Write(LeWriter& W, const TPdfProfileFormatInfo& I) {
  W.I32(0, I.PageSizeIndex);
  W.I32(4, I.Compression);
  W.Bool(8, I.InOneDoc);
}
void Read(LeReader& R, TPdfProfileFormatInfo& I) {
  I.PageSizeIndex = R.I32(0);
  I.Compression = R.I32(4);
  I.InOneDoc = R.Bool(8);
}

// Compression first: the stored order is the reverse of the job record's.
void Write(LeWriter& W, const TTgaFormatInfo& I) {
  W.I32(0, I.Compression);
  W.I32(4, I.BitDepth);
}
void Read(LeReader& R, TTgaFormatInfo& I) {
  I.Compression = R.I32(0);
  I.BitDepth = R.I32(4);
}

void Write(LeWriter& W, const TTiffProfileFormatInfo& I) {
  W.I32(0, I.Compression);
  W.Bool(4, I.InOneDoc);
  W.I32(8, I.BitDepth);
  W.I32(12, I.JpegQuality);
  W.I32(16, I.ZipLevel);
  W.Bool(20, I.KeepExif);
  W.Bool(21, I.KeepIptc);
}
void Read(LeReader& R, TTiffProfileFormatInfo& I) {
  I.Compression = R.I32(0);
  I.InOneDoc = R.Bool(4);
  I.BitDepth = R.I32(8);
  I.JpegQuality = R.I32(12);
  I.ZipLevel = R.I32(16);
  I.KeepExif = R.Bool(20);
  I.KeepIptc = R.Bool(21);
}

// The delay edit only holds a number while "Animated" is on, so only then is it stored.
void Write(LeWriter& W, const TGifProfileFormatInfo& I) {
  if (I.Animated) W.I32(0, I.DelayMs);
  W.Bool(4, I.Animated);
  W.Bool(5, I.Interlaced);
}
void Read(LeReader& R, TGifProfileFormatInfo& I) {
  I.Animated = R.Bool(4);
  I.Interlaced = R.Bool(5);
  if (I.Animated) I.DelayMs = R.I32(0);
}

void Write(LeWriter&, const TPsdFormatInfo&) {}
void Read(LeReader&, TPsdFormatInfo&) {}

void Write(LeWriter& W, const TPcxFormatInfo& I) {
  W.I32(0, I.Compression);
  W.I32(4, I.BitDepth);
}
void Read(LeReader& R, TPcxFormatInfo& I) {
  I.Compression = R.I32(0);
  I.BitDepth = R.I32(4);
}

constexpr std::uint8_t kIcoSizeMask =
    icoSize256 | icoSize128 | icoSize64 | icoSize48 | icoSize32 | icoSize24 | icoSize16;

void Write(LeWriter& W, const TIcoFormatInfo& I) {
  W.Bool(0, I.Colors256);
  W.Bool(1, I.AutoSize);
  W.U8(2, I.Sizes);
}
void Read(LeReader& R, TIcoFormatInfo& I) {
  I.Colors256 = R.Bool(0);
  I.AutoSize = R.Bool(1);
  I.Sizes = R.Set(2, kIcoSizeMask);
}

// A default record of the alternative at a run-time index.
template <std::size_t... Index>
TProfileFormatInfo MakeFormatRecord(std::size_t Format, std::index_sequence<Index...>) {
  using Maker = TProfileFormatInfo (*)();
  static constexpr Maker kMakers[] = {
      +[]() { return TProfileFormatInfo(std::in_place_index<Index>); }...};
  return kMakers[Format]();
}

bool IsCanvasRule(std::uint8_t Rule) {
  return Rule == 2 || Rule == 3;
}

}  // namespace

// ---- Format records ----

qsizetype ProfileFormatRecordSize(TImageFormat Format) {
  const auto Index = static_cast<std::size_t>(Format);
  return Index < kFormatRecordSizes.size() ? kFormatRecordSizes[Index] : 0;
}

bool EncodeProfileFormat(const TProfileFormatInfo& Info, std::span<char> Out) {
  if (Info.valueless_by_exception()) return false;
  const qsizetype Size = ProfileFormatRecordSize(static_cast<TImageFormat>(Info.index()));
  return EncodeSized(Info, Out, Size, [](LeWriter& W, const TProfileFormatInfo& I) {
    std::visit([&W](const auto& Record) { Write(W, Record); }, I);
  });
}

QByteArray EncodeProfileFormat(const TProfileFormatInfo& Info) {
  if (Info.valueless_by_exception()) return {};
  QByteArray Bytes(ProfileFormatRecordSize(static_cast<TImageFormat>(Info.index())), '\0');
  return EncodeProfileFormat(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TProfileFormatInfo> DecodeProfileFormat(TImageFormat Format, QByteArrayView Bytes) {
  const qsizetype Size = ProfileFormatRecordSize(Format);
  if (Size == 0 || Bytes.size() != Size) return std::nullopt;
  LeReader R(Bytes);
  TProfileFormatInfo Info = MakeFormatRecord(static_cast<std::size_t>(Format),
                                             std::make_index_sequence<kImageFormatCount>{});
  std::visit([&R](auto& Record) { Read(R, Record); }, Info);
  if (!R.Ok()) return std::nullopt;
  return Info;
}

// ---- Correction ----

bool EncodeProfileCorrection(const TCorrectionInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileCorrectionSize, [](LeWriter& W, const TCorrectionInfo& I) {
    W.I32(0, I.Brightness);
    W.I32(4, I.Contrast);
    W.I32(8, I.Saturation);
    W.I32(12, I.Blur);
    W.I32(16, I.Sharpen);
    W.Bool(20, I.Grayscale);
  });
}

QByteArray EncodeProfileCorrection(const TCorrectionInfo& Info) {
  QByteArray Bytes(kProfileCorrectionSize, '\0');
  return EncodeProfileCorrection(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TCorrectionInfo> DecodeProfileCorrection(QByteArrayView Bytes) {
  return DecodeSized<TCorrectionInfo>(Bytes, kProfileCorrectionSize,
                                      [](LeReader& R, TCorrectionInfo& I) {
                                        I.Brightness = R.I32(0);
                                        I.Contrast = R.I32(4);
                                        I.Saturation = R.I32(8);
                                        I.Blur = R.I32(12);
                                        I.Sharpen = R.I32(16);
                                        I.Grayscale = R.Bool(20);
                                      });
}

// ---- Size ----

bool EncodeProfileSize(const TResizeInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileSizeSize,
                     [](LeWriter& W, const TResizeInfo& I) { W.U8(0, I.ResizeType); });
}

QByteArray EncodeProfileSize(const TResizeInfo& Info) {
  QByteArray Bytes(kProfileSizeSize, '\0');
  return EncodeProfileSize(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TResizeInfo> DecodeProfileSize(QByteArrayView Bytes) {
  return DecodeSized<TResizeInfo>(Bytes, kProfileSizeSize, [](LeReader& R, TResizeInfo& I) {
    I.ResizeType = R.U8(0);
    if (I.ResizeType != rtBySize && I.ResizeType != rtByPercent && I.ResizeType != kResizeNone)
      R.Fail();
  });
}

qsizetype ProfileSizeSubRecordSize(std::uint8_t ResizeType) {
  switch (ResizeType) {
    case rtBySize:
      return kProfileBySizeSize;
    case rtByPercent:
      return kProfileByPercentSize;
    default:
      return 0;
  }
}

bool EncodeProfileBySize(const TResizeBySizeInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileBySizeSize, [](LeWriter& W, const TResizeBySizeInfo& I) {
    W.F32(0, static_cast<float>(RoundHalfEven(I.Width)));
    W.F32(4, static_cast<float>(RoundHalfEven(I.Height)));
    W.U8(8, I.Unit);
    W.I32(12, I.Resolution);
    W.U8(16, I.Rule);
    W.Bool(17, I.Switch);
    W.U8(18, I.Mode);
    W.I32(20, I.Filter);
    if (IsCanvasRule(I.Rule)) W.U32(24, I.Background);
  });
}

QByteArray EncodeProfileBySize(const TResizeBySizeInfo& Info) {
  QByteArray Bytes(kProfileBySizeSize, '\0');
  return EncodeProfileBySize(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TResizeBySizeInfo> DecodeProfileBySize(QByteArrayView Bytes) {
  return DecodeSized<TResizeBySizeInfo>(Bytes, kProfileBySizeSize,
                                        [](LeReader& R, TResizeBySizeInfo& I) {
                                          I.Width = R.F32(0);
                                          I.Height = R.F32(4);
                                          I.Unit = R.Enum(8, 2);
                                          I.Resolution = R.I32(12);
                                          I.Rule = R.Enum(16, 3);
                                          I.Switch = R.Bool(17);
                                          I.Mode = R.Enum(18, 2);
                                          I.Filter = R.I32(20);
                                          if (IsCanvasRule(I.Rule)) I.Background = R.U32(24);
                                        });
}

bool EncodeProfileByPercent(const TResizeByPercentInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileByPercentSize,
                     [](LeWriter& W, const TResizeByPercentInfo& I) {
                       W.I32(0, I.Percent);
                       W.I32(4, I.Filter);
                     });
}

QByteArray EncodeProfileByPercent(const TResizeByPercentInfo& Info) {
  QByteArray Bytes(kProfileByPercentSize, '\0');
  return EncodeProfileByPercent(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TResizeByPercentInfo> DecodeProfileByPercent(QByteArrayView Bytes) {
  return DecodeSized<TResizeByPercentInfo>(Bytes, kProfileByPercentSize,
                                           [](LeReader& R, TResizeByPercentInfo& I) {
                                             I.Percent = R.I32(0);
                                             I.Filter = R.I32(4);
                                           });
}

// ---- Border ----

bool EncodeProfileBorder(const TBorderInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileBorderSize, [](LeWriter& W, const TBorderInfo& I) {
    W.I32(0, I.Left);
    W.I32(4, I.Right);
    W.I32(8, I.Top);
    W.I32(12, I.Bottom);
    W.U32(16, I.Color);
    W.I32(20, I.BorderMethod);
    W.Bool(24, I.ApplyBorder);
    W.Bool(25, I.Mode);
  });
}

QByteArray EncodeProfileBorder(const TBorderInfo& Info) {
  QByteArray Bytes(kProfileBorderSize, '\0');
  return EncodeProfileBorder(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TBorderInfo> DecodeProfileBorder(QByteArrayView Bytes) {
  return DecodeSized<TBorderInfo>(Bytes, kProfileBorderSize, [](LeReader& R, TBorderInfo& I) {
    I.Left = R.I32(0);
    I.Right = R.I32(4);
    I.Top = R.I32(8);
    I.Bottom = R.I32(12);
    I.Color = R.U32(16);
    I.BorderMethod = R.I32(20);
    I.ApplyBorder = R.Bool(24);
    I.Mode = R.Bool(25);
  });
}

// ---- Rename ----

bool EncodeProfileRename(const TRenameInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileRenameSize, [](LeWriter& W, const TRenameInfo& I) {
    W.I32(0, I.Index);
    W.Bool(8, I.IsAdvance);
  });
}

QByteArray EncodeProfileRename(const TRenameInfo& Info) {
  QByteArray Bytes(kProfileRenameSize, '\0');
  return EncodeProfileRename(Info, Whole(Bytes)) ? Bytes : QByteArray();
}

std::optional<TRenameInfo> DecodeProfileRename(QByteArrayView Bytes, const QString& Wild) {
  auto Info = DecodeSized<TRenameInfo>(Bytes, kProfileRenameSize, [](LeReader& R, TRenameInfo& I) {
    I.Index = R.I32(0);
    I.IsAdvance = R.Bool(8);
  });
  if (Info) Info->Wild = Wild;
  return Info;
}

}  // namespace lumora
