#include "engine/profile_layout.h"

#include <array>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

#include "geometry/rounding.h"

namespace lumora {

namespace {

static_assert(std::variant_size_v<TProfileFormatInfo> == kImageFormatCount);

constexpr std::array<qsizetype, kImageFormatCount> kFormatRecordSizes{16, 8, 16, 12, 16,
                                                                      24, 8, 4,  8,  3};

// Writes little-endian values at fixed offsets. Byte by byte, so neither the host's byte order nor
// the alignment of the caller's buffer matters. Callers check the buffer size first. The limits
// the reader checks are not applied: a record is written as it is.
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
  // Rounded on the way out; read back as stored.
  void WholeF32(std::size_t At, float Value) {
    const auto Whole = static_cast<float>(RoundHalfEven(Value));
    std::uint32_t Bits;
    std::memcpy(&Bits, &Whole, sizeof Bits);
    U32(At, Bits);
  }
  void Enum(std::size_t At, std::uint8_t Value, std::uint8_t /*Max*/) { U8(At, Value); }
  void Set(std::size_t At, std::uint8_t Value, std::uint8_t /*Mask*/) { U8(At, Value); }
  void Check(bool /*Valid*/) {}

 private:
  std::span<char> FOut;
};

// Reads little-endian values at fixed offsets into the record's fields. A byte outside the values
// of its field marks the whole record as bad instead of being clamped, so a damaged profile is
// refused, not half-applied.
class LeReader {
 public:
  explicit LeReader(QByteArrayView In) : FIn(In) {}

  bool Ok() const { return FOk; }

  void U8(qsizetype At, std::uint8_t& Field) const { Field = Byte(At); }
  void Bool(qsizetype At, bool& Field) {
    const std::uint8_t Value = Byte(At);
    Check(Value <= 1);
    Field = Value == 1;
  }
  void U32(qsizetype At, std::uint32_t& Field) const { Field = Word(At); }
  void I32(qsizetype At, std::int32_t& Field) const { Field = static_cast<std::int32_t>(Word(At)); }
  void WholeF32(qsizetype At, float& Field) const {
    const std::uint32_t Bits = Word(At);
    std::memcpy(&Field, &Bits, sizeof Field);
  }
  // An enumeration stored in one byte, valid from 0 to Max.
  void Enum(qsizetype At, std::uint8_t& Field, std::uint8_t Max) {
    Field = Byte(At);
    Check(Field <= Max);
  }
  // A set stored in one byte; only the bits of Mask may be present.
  void Set(qsizetype At, std::uint8_t& Field, std::uint8_t Mask) {
    Field = Byte(At);
    Check((Field & ~Mask) == 0);
  }
  void Check(bool Valid) {
    if (!Valid) FOk = false;
  }

 private:
  std::uint8_t Byte(qsizetype At) const { return static_cast<std::uint8_t>(FIn[At]); }
  std::uint32_t Word(qsizetype At) const {
    std::uint32_t Value = 0;
    for (qsizetype I = 0; I < 4; ++I)
      Value |= std::uint32_t{Byte(At + I)} << (8 * I);
    return Value;
  }

  QByteArrayView FIn;
  bool FOk = true;
};

// ---- Layouts: each record's fields once, walked by LeWriter (const record) or LeReader ----

// The record itself or its const view.
template <class Rec, class T>
concept RecordOf = std::same_as<std::remove_const_t<Rec>, T>;

template <class IO>
void Layout(IO& Io, RecordOf<TJpgFormatInfo> auto& I) {
  Io.I32(0, I.Quality);
  Io.I32(8, I.Smooth);
  Io.Bool(12, I.OptimalHuffman);
  Io.Bool(13, I.Progressive);
  Io.Bool(14, I.KeepExif);
  Io.Bool(15, I.KeepIptc);
}

template <class IO>
void Layout(IO& Io, RecordOf<TBmpFormatInfo> auto& I) {
  Io.I32(0, I.BitDepth);
  Io.I32(4, I.Compression);
}

template <class IO>
void Layout(IO& Io, RecordOf<TPngFormatInfo> auto& I) {
  Io.I32(0, I.BitDepth);
  Io.I32(4, I.Compression);
  Io.I32(8, I.Filter);
  Io.Bool(12, I.Interlaced);
}

template <class IO>
void Layout(IO& Io, RecordOf<TPdfProfileFormatInfo> auto& I) {
  Io.I32(0, I.PageSizeIndex);
  Io.I32(4, I.Compression);
  Io.Bool(8, I.InOneDoc);
}

// Compression first: the stored order is the reverse of the job record's.
template <class IO>
void Layout(IO& Io, RecordOf<TTgaFormatInfo> auto& I) {
  Io.I32(0, I.Compression);
  Io.I32(4, I.BitDepth);
}

template <class IO>
void Layout(IO& Io, RecordOf<TTiffProfileFormatInfo> auto& I) {
  Io.I32(0, I.Compression);
  Io.Bool(4, I.InOneDoc);
  Io.I32(8, I.BitDepth);
  Io.I32(12, I.JpegQuality);
  Io.I32(16, I.ZipLevel);
  Io.Bool(20, I.KeepExif);
  Io.Bool(21, I.KeepIptc);
}

// The delay edit only holds a number while "Animated" is on, so only then is it stored. Animated
// comes first so that a reader knows it before deciding.
template <class IO>
void Layout(IO& Io, RecordOf<TGifProfileFormatInfo> auto& I) {
  Io.Bool(4, I.Animated);
  Io.Bool(5, I.Interlaced);
  if (I.Animated) Io.I32(0, I.DelayMs);
}

template <class IO>
void Layout(IO&, RecordOf<TPsdFormatInfo> auto&) {}

template <class IO>
void Layout(IO& Io, RecordOf<TPcxFormatInfo> auto& I) {
  Io.I32(0, I.Compression);
  Io.I32(4, I.BitDepth);
}

constexpr std::uint8_t kIcoSizeMask =
    icoSize256 | icoSize128 | icoSize64 | icoSize48 | icoSize32 | icoSize24 | icoSize16;

template <class IO>
void Layout(IO& Io, RecordOf<TIcoFormatInfo> auto& I) {
  Io.Bool(0, I.Colors256);
  Io.Bool(1, I.AutoSize);
  Io.Set(2, I.Sizes, kIcoSizeMask);
}

template <class IO>
void Layout(IO& Io, RecordOf<TProfileFormatInfo> auto& Info) {
  std::visit([&Io](auto& Record) { Layout(Io, Record); }, Info);
}

template <class IO>
void Layout(IO& Io, RecordOf<TCorrectionInfo> auto& I) {
  Io.I32(0, I.Brightness);
  Io.I32(4, I.Contrast);
  Io.I32(8, I.Saturation);
  Io.I32(12, I.Blur);
  Io.I32(16, I.Sharpen);
  Io.Bool(20, I.Grayscale);
}

bool IsStoredResizeType(std::uint8_t ResizeType) {
  return ResizeType == rtBySize || ResizeType == rtByPercent || ResizeType == kResizeNone;
}

template <class IO>
void Layout(IO& Io, RecordOf<TResizeInfo> auto& I) {
  Io.U8(0, I.ResizeType);
  Io.Check(IsStoredResizeType(I.ResizeType));
}

bool IsCanvasRule(std::uint8_t Rule) {
  return Rule == 2 || Rule == 3;
}

template <class IO>
void Layout(IO& Io, RecordOf<TResizeBySizeInfo> auto& I) {
  Io.WholeF32(0, I.Width);
  Io.WholeF32(4, I.Height);
  Io.Enum(8, I.Unit, 2);
  Io.I32(12, I.Resolution);
  Io.Enum(16, I.Rule, 3);
  Io.Bool(17, I.Switch);
  Io.Enum(18, I.Mode, 2);
  Io.I32(20, I.Filter);
  if (IsCanvasRule(I.Rule)) Io.U32(24, I.Background);
}

template <class IO>
void Layout(IO& Io, RecordOf<TResizeByPercentInfo> auto& I) {
  Io.I32(0, I.Percent);
  Io.I32(4, I.Filter);
}

template <class IO>
void Layout(IO& Io, RecordOf<TBorderInfo> auto& I) {
  Io.I32(0, I.Left);
  Io.I32(4, I.Right);
  Io.I32(8, I.Top);
  Io.I32(12, I.Bottom);
  Io.U32(16, I.Color);
  Io.I32(20, I.BorderMethod);
  Io.Bool(24, I.ApplyBorder);
  Io.Bool(25, I.Mode);
}

template <class IO>
void Layout(IO& Io, RecordOf<TRenameInfo> auto& I) {
  Io.I32(0, I.Index);
  Io.Bool(8, I.IsAdvance);
}

// Shared shape of every record: size check, then the record's layout.
template <class Record>
bool EncodeSized(const Record& Info, std::span<char> Out, qsizetype Size) {
  if (static_cast<qsizetype>(Out.size()) != Size) return false;
  LeWriter W(Out);
  Layout(W, Info);
  return true;
}

// Info holds what the layout does not store.
template <class Record>
std::optional<Record> DecodeSized(QByteArrayView Bytes, qsizetype Size, Record Info = {}) {
  if (Bytes.size() != Size) return std::nullopt;
  LeReader R(Bytes);
  Layout(R, Info);
  if (!R.Ok()) return std::nullopt;
  return Info;
}

// The whole of a buffer, for the zero-filled encoders.
std::span<char> Whole(QByteArray& Bytes) {
  return {Bytes.data(), static_cast<std::size_t>(Bytes.size())};
}

// A zero-filled buffer of the record's size with the record's bytes written into it.
template <class Record>
QByteArray EncodeZeroFilled(const Record& Info, qsizetype Size) {
  QByteArray Bytes(Size, '\0');
  return EncodeSized(Info, Whole(Bytes), Size) ? Bytes : QByteArray();
}

// A default record of the alternative at a run-time index.
template <std::size_t... Index>
TProfileFormatInfo MakeFormatRecord(std::size_t Format, std::index_sequence<Index...>) {
  using Maker = TProfileFormatInfo (*)();
  static constexpr Maker kMakers[] = {
      +[]() { return TProfileFormatInfo(std::in_place_index<Index>); }...};
  return kMakers[Format]();
}

}  // namespace

// ---- Format records ----

qsizetype ProfileFormatRecordSize(TImageFormat Format) {
  const auto Index = static_cast<std::size_t>(Format);
  return Index < kFormatRecordSizes.size() ? kFormatRecordSizes[Index] : 0;
}

bool EncodeProfileFormat(const TProfileFormatInfo& Info, std::span<char> Out) {
  if (Info.valueless_by_exception()) return false;
  return EncodeSized(Info, Out, ProfileFormatRecordSize(static_cast<TImageFormat>(Info.index())));
}

QByteArray EncodeProfileFormat(const TProfileFormatInfo& Info) {
  if (Info.valueless_by_exception()) return {};
  return EncodeZeroFilled(Info, ProfileFormatRecordSize(static_cast<TImageFormat>(Info.index())));
}

std::optional<TProfileFormatInfo> DecodeProfileFormat(TImageFormat Format, QByteArrayView Bytes) {
  const qsizetype Size = ProfileFormatRecordSize(Format);
  if (Size == 0 || Bytes.size() != Size) return std::nullopt;
  return DecodeSized(Bytes, Size,
                     MakeFormatRecord(static_cast<std::size_t>(Format),
                                      std::make_index_sequence<kImageFormatCount>{}));
}

// ---- Correction ----

bool EncodeProfileCorrection(const TCorrectionInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileCorrectionSize);
}

QByteArray EncodeProfileCorrection(const TCorrectionInfo& Info) {
  return EncodeZeroFilled(Info, kProfileCorrectionSize);
}

std::optional<TCorrectionInfo> DecodeProfileCorrection(QByteArrayView Bytes) {
  return DecodeSized<TCorrectionInfo>(Bytes, kProfileCorrectionSize);
}

// ---- Size ----

bool EncodeProfileSize(const TResizeInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileSizeSize);
}

QByteArray EncodeProfileSize(const TResizeInfo& Info) {
  return EncodeZeroFilled(Info, kProfileSizeSize);
}

std::optional<TResizeInfo> DecodeProfileSize(QByteArrayView Bytes) {
  return DecodeSized<TResizeInfo>(Bytes, kProfileSizeSize);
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
  return EncodeSized(Info, Out, kProfileBySizeSize);
}

QByteArray EncodeProfileBySize(const TResizeBySizeInfo& Info) {
  return EncodeZeroFilled(Info, kProfileBySizeSize);
}

std::optional<TResizeBySizeInfo> DecodeProfileBySize(QByteArrayView Bytes) {
  return DecodeSized<TResizeBySizeInfo>(Bytes, kProfileBySizeSize);
}

bool EncodeProfileByPercent(const TResizeByPercentInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileByPercentSize);
}

QByteArray EncodeProfileByPercent(const TResizeByPercentInfo& Info) {
  return EncodeZeroFilled(Info, kProfileByPercentSize);
}

std::optional<TResizeByPercentInfo> DecodeProfileByPercent(QByteArrayView Bytes) {
  return DecodeSized<TResizeByPercentInfo>(Bytes, kProfileByPercentSize);
}

// ---- Border ----

bool EncodeProfileBorder(const TBorderInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileBorderSize);
}

QByteArray EncodeProfileBorder(const TBorderInfo& Info) {
  return EncodeZeroFilled(Info, kProfileBorderSize);
}

std::optional<TBorderInfo> DecodeProfileBorder(QByteArrayView Bytes) {
  return DecodeSized<TBorderInfo>(Bytes, kProfileBorderSize);
}

// ---- Rename ----

bool EncodeProfileRename(const TRenameInfo& Info, std::span<char> Out) {
  return EncodeSized(Info, Out, kProfileRenameSize);
}

QByteArray EncodeProfileRename(const TRenameInfo& Info) {
  return EncodeZeroFilled(Info, kProfileRenameSize);
}

std::optional<TRenameInfo> DecodeProfileRename(QByteArrayView Bytes, const QString& Wild) {
  auto Info = DecodeSized<TRenameInfo>(Bytes, kProfileRenameSize);
  if (Info) Info->Wild = Wild;
  return Info;
}

}  // namespace lumora
