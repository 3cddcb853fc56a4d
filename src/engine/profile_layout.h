// The fixed byte layouts in which profile records travel to and from the profile store.
//
// Every layout is little-endian with a fixed size. An encoder writes only the bytes its layout
// lists and leaves every other byte of the caller's buffer as it was; it returns false and writes
// nothing when the buffer is not exactly the record size. The QByteArray overloads start from a
// zero-filled buffer. A decoder reads only the listed bytes (fields not stored keep the record's
// defaults) and returns nullopt when the size is wrong or a byte holding a boolean, an enumeration
// or a small set lies outside its values.
//
// Two records do not fit in their bytes alone:
// - The size record keeps ResizeType in byte 0; bytes 4..7 stood for the pointer to the sub-record
//   and 8..15 are unused, so none of them is written or read. The sub-record (by-size or
//   by-percent, chosen by ResizeType) is a layout of its own that the caller stores beside it and
//   attaches to PInfo after decoding.
// - The rename record keeps Index in bytes 0..3 and IsAdvance in byte 8; bytes 4..7 stood for the
//   reference to the Wild string, which travels beside the bytes as text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "engine/records.h"

namespace lumora {

inline constexpr qsizetype kProfileCorrectionSize = 24;
inline constexpr qsizetype kProfileSizeSize = 16;
inline constexpr qsizetype kProfileBySizeSize = 28;
inline constexpr qsizetype kProfileByPercentSize = 8;
inline constexpr qsizetype kProfileBorderSize = 28;
inline constexpr qsizetype kProfileRenameSize = 12;

// ---- Format records (the variant's index is the TImageFormat) ----

// Size of the format layout of that format; 0 outside the format table.
qsizetype ProfileFormatRecordSize(TImageFormat Format);

// TGA stores Compression before BitDepth, the reverse of the job record. GIF stores the frame
// delay only when Animated. PSD has four bytes and writes none of them.
[[nodiscard]] bool EncodeProfileFormat(const TProfileFormatInfo& Info, std::span<char> Out);
QByteArray EncodeProfileFormat(const TProfileFormatInfo& Info);
// nullopt also for a Format outside the table.
std::optional<TProfileFormatInfo> DecodeProfileFormat(TImageFormat Format, QByteArrayView Bytes);

// ---- Correction (IsPre is not stored) ----

[[nodiscard]] bool EncodeProfileCorrection(const TCorrectionInfo& Info, std::span<char> Out);
QByteArray EncodeProfileCorrection(const TCorrectionInfo& Info);
std::optional<TCorrectionInfo> DecodeProfileCorrection(QByteArrayView Bytes);

// ---- Size record and its two sub-records ----

// Writes ResizeType only; PInfo, Width and Height are not stored.
[[nodiscard]] bool EncodeProfileSize(const TResizeInfo& Info, std::span<char> Out);
QByteArray EncodeProfileSize(const TResizeInfo& Info);
// ResizeType must be rtBySize, rtByPercent or kResizeNone; PInfo comes back null.
std::optional<TResizeInfo> DecodeProfileSize(QByteArrayView Bytes);
// Size of the sub-record layout stored beside a size record of that ResizeType; 0 when none.
qsizetype ProfileSizeSubRecordSize(std::uint8_t ResizeType);

// Width and Height are stored as whole numbers (rounded, halves to even); Background only for the
// rules that fill a canvas (2 and 3).
[[nodiscard]] bool EncodeProfileBySize(const TResizeBySizeInfo& Info, std::span<char> Out);
QByteArray EncodeProfileBySize(const TResizeBySizeInfo& Info);
std::optional<TResizeBySizeInfo> DecodeProfileBySize(QByteArrayView Bytes);

[[nodiscard]] bool EncodeProfileByPercent(const TResizeByPercentInfo& Info, std::span<char> Out);
QByteArray EncodeProfileByPercent(const TResizeByPercentInfo& Info);
std::optional<TResizeByPercentInfo> DecodeProfileByPercent(QByteArrayView Bytes);

// ---- Border ----

[[nodiscard]] bool EncodeProfileBorder(const TBorderInfo& Info, std::span<char> Out);
QByteArray EncodeProfileBorder(const TBorderInfo& Info);
std::optional<TBorderInfo> DecodeProfileBorder(QByteArrayView Bytes);

// ---- Rename (Wild travels beside the bytes) ----

[[nodiscard]] bool EncodeProfileRename(const TRenameInfo& Info, std::span<char> Out);
QByteArray EncodeProfileRename(const TRenameInfo& Info);
std::optional<TRenameInfo> DecodeProfileRename(QByteArrayView Bytes, const QString& Wild);

}  // namespace lumora
