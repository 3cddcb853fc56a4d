// The wildcard manager: the table of the 22 wildcard tokens and their expansion for one image, used
// for output names and for the text watermark.
//
// Shared rules: tokens match without regard to case; a value is computed once per expanded text,
// and only when its token occurs. Reader parameters are passed as a pointer; a null pointer stands
// for "no reader", which leaves a text unexpanded. Resize and border settings may be null. The
// Rename flavour writes dates, times and exposure times without "/" or ":" and makes every value
// safe as part of a file name (see SafeNameValue); the WarterMark flavour writes free text. The
// only exception is TWildcardDateError for a malformed EXIF date. Not thread-safe: the counter and
// the flavour are state, so one caller at a time sets both and expands.
#pragma once

#include "base/records.h"
#include "imaging/image.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace lumora {

enum class PicFlag : std::uint8_t { Rename = 0, WarterMark = 1 };

struct TWildcatData {
  std::int32_t InfoType = 0;  // menu group
  std::int32_t WildcatId = 0;
  QString strWildcat;      // the token
  QString strWildcatDesc;  // menu caption and lookup key
};

// Wildcard ids.
enum TWildcardId : int {
  wiOriginalName = 0,
  wiCounter = 1,
  wiTimeDate = 2,
  wiTimeYear = 3,
  wiTimeMonth = 4,
  wiTimeDay = 5,
  wiExifModel = 6,
  wiExifSoftware = 7,
  wiExifExposureTime = 8,
  wiExifFNumber = 9,
  wiExifDateOriginal = 10,
  wiExifTimeOriginal = 11,
  wiExifFocalLength = 12,
  wiImageWidth = 13,
  wiImageHeight = 14,
  wiImageBitDepth = 15,
  wiImageDpi = 16,
  wiImageCreateDate = 17,
  wiImageModifiedDate = 18,
  wiImageDstSize = 19,
  wiImageDstWidth = 20,
  wiImageDstHeight = 21,
};
inline constexpr int kWildcatCount = 22;

// A date text that does not read as month/day/year hours:minutes:seconds once rebuilt from the
// EXIF form. Thrown out of the expansion; the caller reports what() and names nothing.
class TWildcardDateError : public std::runtime_error {
 public:
  explicit TWildcardDateError(const QString& Text);
  // The rebuilt text that failed to parse.
  const QString& Text() const { return FText; }

 private:
  QString FText;
};

// A value of the Rename flavour made safe inside a file name: "/", "\", the characters a pattern
// may not hold (\ / : * ? " < > |) and control characters become "_", and a leading ".." becomes
// "_.", so that no value can add a folder level or climb out of the destination.
QString SafeNameValue(QString Value);

class TKtPictureInfoManager {
 public:
  using TClock = std::function<QDateTime()>;

  // Fills the table; counter 0, flavour WarterMark.
  TKtPictureInfoManager();

  PicFlag Flag() const { return FFlag; }
  void SetFlag(PicFlag Value) { FFlag = Value; }
  std::int32_t Counter() const { return FCounter; }
  void SetCounter(std::int32_t I) { FCounter = I; }
  void ResetCounter() { FCounter = 0; }
  // The source of "now" for the current-date tokens and for an absent EXIF date; local time.
  // Defaults to the system clock.
  void SetClock(TClock Clock);

  void InitWildcatData();
  const std::array<TWildcatData, kWildcatCount>& info() const { return Finfo; }

  // Every token of Str expanded for one image (FileName: the full source path). With a null
  // Params the text comes back unchanged.
  QString ReplaceWildCard(const QString& Str, const imaging::ReaderParams* Params,
                          const TResizeInfo* Prs, const TBorderInfo* Pb, const QString& FileName);
  // One expanded line per input line, in order; no lines give one empty line.
  QStringList ReplaceWildcardByList(const QStringList& Str, const imaging::ReaderParams* Params,
                                    const TResizeInfo* Prs, const TBorderInfo* Pb,
                                    const QString& FileName);
  // The value of one id. Ids that need the reader parameters give "" without them; an id outside
  // the table gives "".
  QString FindStringByWildcard(int WildID, const imaging::ReaderParams* Params,
                               const TResizeInfo* Prs, const TBorderInfo* Pb,
                               const QString& FileName);

  // The reduced versions, for callers without a file name or settings: ids 1 to 16 as above, ""
  // for ids 0 and 17 to 21.
  QString ReplaceWildcard(const QString& Str, const imaging::ReaderParams* Params);
  QStringList ReplaceWildcardByList(const QStringList& Str, const imaging::ReaderParams* Params);
  QString FindStringByWildcard(int WildID, const imaging::ReaderParams* Params);

  // Token of the first row whose description equals Des exactly; "" when none.
  QString FindWildCardByDes(const QString& Des) const;
  // Id of the last row whose description equals Des exactly; 0 when none.
  std::int32_t IndexOf(const QString& Des) const;

  // Advances I by one and formats it: 1-9 as "00" + v, 10-99 as "0" + v, anything else plain.
  static QString ConvertCounter(std::int32_t& I);
  // "1-" (Rename) or "1/" (WarterMark) and the reciprocal rounded halves to even; "-1" for the
  // reader's "no exposure time" -1, and also for a value that is not a positive finite number.
  QString DealExposureTime(long double ExposureTime) const;

  // DateStr in the EXIF form "YYYY:MM:DD HH:MM:SS" written with FormatString; an empty DateStr
  // means now. FormatString knows YYYY/YY, M/MM (minutes right after an hour field, the month
  // otherwise), D/DD, H/HH, N/NN, S/SS in either case, and quoted literals; everything else is
  // copied. Throws TWildcardDateError when the text does not parse.
  QString TimeDeal(const QString& DateStr, const QString& FormatString) const;
  // Date and time with the flavour's pattern.
  QString ProcessDateAccordingtoJudge(const QString& DateStr) const;
  // Date or time alone with the flavour's pattern.
  QString DateTimeOriginalDeal(const QString& DateStr, bool IsTime) const;

 private:
  struct TTarget;
  QString Expand(const QString& Str, const imaging::ReaderParams* Params, const TTarget* Target);
  QString Value(int WildID, const imaging::ReaderParams* Params, const TTarget* Target);
  QDateTime Now() const;

  PicFlag FFlag = PicFlag::WarterMark;
  std::int32_t FCounter = 0;
  std::array<TWildcatData, kWildcatCount> Finfo;
  TClock FClock;
};

// The entries of a wildcard menu in order: the descriptions in id order with separators ("-")
// after the first two entries and after each InfoType group, 26 entries for the table.
QStringList WildcardMenuCaptions(const TKtPictureInfoManager& Manager);

}  // namespace lumora
