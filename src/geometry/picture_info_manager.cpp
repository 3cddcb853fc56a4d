/*
 * Expands the wildcard tokens of a text for one image into values taken from the reader
 * parameters, the file, the clock, a running counter and the resize and border settings. Expand
 * walks the token table in id order and asks Value for each token that occurs. Value picks the
 * source of the value and, in the Rename flavour, passes the result through SafeNameValue. Dates
 * from EXIF and from file times are rebuilt as month/day/year text, parsed, then written with the
 * flavour's pattern. The counter and the flavour are member state, so the flavour must be set
 * before expanding, and each expansion that holds {Counter} advances the counter.
 */
#include "geometry/picture_info_manager.h"

#include "base/utility.h"
#include "geometry/resize_manager.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace lumora {

namespace {

// Characters a rename pattern may not hold; values lose them too.
constexpr QStringView kUnsafeNameChars = u"\\/:*?\"<>|";

// The flavour patterns.
const QString kRenameDate = QStringLiteral("MM'-'DD'-'YYYY");
// The Rename patterns separate with "-" because "/" and ":" are among the characters SafeNameValue
// would turn into "_"; the lower-case hh-mm in the date-time pattern still reads as minutes, since
// only the letter after an hour field decides.
const QString kRenameTime = QStringLiteral("HH-MM-SS");
const QString kRenameDateTime = QStringLiteral("MM-DD-YYYY- hh-mm-ss");
const QString kStampDate = QStringLiteral("MM'/'DD'/'YYYY");
const QString kStampTime = QStringLiteral("HH:MM:SS");
const QString kStampDateTime = QStringLiteral("MM'/'DD'/'YYYY hh:mm:ss");
// How file times are written before they take the same road as an EXIF date.
const QString kExifDateTime = QStringLiteral("YYYY':'MM':'DD HH':'MM':'SS");

// Zero-filled to Width digits: Pad(7, 2) gives "07"; a width of 1 adds nothing, so Pad(7, 1) gives
// "7".
QString Pad(int Value, int Width) {
  return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

// The date-time format used here: field letters repeat, quotes give literal text.
QString FormatDateTime(const QDateTime& Time, const QString& Format) {
  const QDate D = Time.date();
  const QTime T = Time.time();
  QString Out;
  // LastToken survives literals and separators, so in "HH':'MM" the MM still follows the hour
  // field and becomes minutes.
  QChar LastToken = u' ';
  qsizetype I = 0;
  while (I < Format.size()) {
    const QChar C = Format.at(I);
    // A quote with no partner copies everything after it as literal text and ends the format.
    if (C == u'\'' || C == u'"') {
      const qsizetype End = Format.indexOf(C, I + 1);
      const qsizetype Stop = End < 0 ? Format.size() : End;
      Out += Format.mid(I + 1, Stop - I - 1);
      I = Stop + 1;
      continue;
    }
    QChar Token = C.toUpper();
    // Digits, spaces and punctuation are copied one character at a time and do not change
    // LastToken.
    if (Token < u'A' || Token > u'Z') {
      Out += C;
      ++I;
      continue;
    }
    qsizetype Count = 1;
    while (I + Count < Format.size() && Format.at(I + Count) == C)
      ++Count;
    // Minutes and months share the letter; an hour field just before decides.
    if (Token == u'M' && LastToken == u'H') Token = u'N';
    LastToken = Token;
    // One letter writes the field unpadded; two or more pad to two digits, so "DDD" gives the same
    // as "DD".
    const int Width = Count >= 2 ? 2 : 1;
    switch (Token.unicode()) {
      case u'Y':
        // "Y" or "YY" write the year modulo 100 and "YYY" or more write four digits: 2021 gives
        // "21" or "2021".
        Out += Count <= 2 ? Pad(D.year() % 100, 2) : Pad(D.year(), 4);
        break;
      case u'M':
        Out += Pad(D.month(), Width);
        break;
      case u'D':
        Out += Pad(D.day(), Width);
        break;
      case u'H':
        Out += Pad(T.hour(), Width);
        break;
      case u'N':
        Out += Pad(T.minute(), Width);
        break;
      case u'S':
        Out += Pad(T.second(), Width);
        break;
      // A letter with no field, such as "X", is copied as many times as it was repeated.
      default:
        Out += Format.mid(I, Count);
        break;
    }
    I += Count;
  }
  return Out;
}

// Reads one run of digits at Pos into Value.
bool ReadNumber(const QString& Text, qsizetype& Pos, int MaxDigits, int& Value) {
  // Only ASCII digits count, and a run longer than MaxDigits fails: "123" with MaxDigits 2 returns
  // false. Value holds the number read so far and Pos stops after the last digit.
  const qsizetype Start = Pos;
  Value = 0;
  while (Pos < Text.size() && Text.at(Pos).isDigit() && Text.at(Pos).unicode() < 128) {
    if (Pos - Start == MaxDigits) return false;
    Value = Value * 10 + (Text.at(Pos).unicode() - u'0');
    ++Pos;
  }
  return Pos > Start;
}

// Consumes C only when it is next; Pos stays put on a mismatch.
bool Expect(const QString& Text, qsizetype& Pos, QChar C) {
  if (Pos >= Text.size() || Text.at(Pos) != C) return false;
  ++Pos;
  return true;
}

void SkipSpaces(const QString& Text, qsizetype& Pos) {
  while (Pos < Text.size() && Text.at(Pos) == u' ')
    ++Pos;
}

// "month/day/year hours:minutes[:seconds]" with the time optional, whatever the user's regional
// settings say.
std::optional<QDateTime> ParseMonthDayYear(const QString& Text) {
  // "07/04/2021 13:05:09" gives 4 July 2021, 13:05:09; "07/04/2021" alone gives midnight. A year
  // over four digits, or text left after the seconds other than spaces, fails.
  qsizetype Pos = 0;
  int Month = 0, Day = 0, Year = 0, Hour = 0, Minute = 0, Second = 0;
  SkipSpaces(Text, Pos);
  if (!ReadNumber(Text, Pos, 2, Month) || !Expect(Text, Pos, u'/') ||
      !ReadNumber(Text, Pos, 2, Day) || !Expect(Text, Pos, u'/') || !ReadNumber(Text, Pos, 4, Year))
    return std::nullopt;
  SkipSpaces(Text, Pos);
  // The time part is read only when text remains after the date; then hours and minutes are both
  // required.
  if (Pos < Text.size()) {
    if (!ReadNumber(Text, Pos, 2, Hour) || !Expect(Text, Pos, u':') ||
        !ReadNumber(Text, Pos, 2, Minute))
      return std::nullopt;
    if (Pos < Text.size() && Text.at(Pos) == u':') {
      ++Pos;
      if (!ReadNumber(Text, Pos, 2, Second)) return std::nullopt;
    }
    SkipSpaces(Text, Pos);
    if (Pos != Text.size()) return std::nullopt;
  }
  // Field ranges are checked only here, so "02/30/2021" parses as numbers and is refused by
  // QDate::isValid.
  if (Year < 1 || !QDate::isValid(Year, Month, Day) || !QTime::isValid(Hour, Minute, Second))
    return std::nullopt;
  return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, Second), Qt::LocalTime);
}

// Nearest integer with halves to even, on the extended value (saturating into int).
int RoundHalfEvenLong(long double Value) {
  // 2.5 gives 2, 3.5 gives 4, 2.6 gives 3; for -2.5 the floor is -3, which is odd, so the result
  // is -2. Values past the int range are clamped instead of cast.
  const long double Floor = std::floor(Value);
  const long double Fraction = Value - Floor;
  long double Result = Floor;
  if (Fraction > 0.5L || (Fraction == 0.5L && std::fmod(Floor, 2.0L) != 0)) Result = Floor + 1;
  if (Result >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (Result <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(Result);
}

// A general decimal number: up to 15 significant digits, the user's decimal separator.
QString GeneralNumber(double Value) {
  // 2.8 becomes "2.8", or "2,8" where the system locale writes a decimal comma.
  QString Text = QString::number(Value, 'g', 15);
  return Text.replace(u'.', QLocale::system().decimalPoint());
}

// One table row: the menu group, the token and the description; the row's position in kRows
// becomes its id.
struct TRow {
  int InfoType;
  const char16_t* Token;
  const char16_t* Desc;
};
// clang-format off
constexpr TRow kRows[kWildcatCount] = {
    {22, u"{Original_Name}", u"Original Name"},
    {22, u"{Counter}", u"Counter"},
    {22, u"{TIME_Date}", u"Date(MM-DD-YY)"},
    {22, u"{TIME_Year}", u"Year"},
    {22, u"{TIME_Month}", u"Month"},
    {21, u"{TIME_Day}", u"Day"},
    {21, u"{EXIF_Model}", u"EXIF Model"},
    {21, u"{EXIF_Software}", u"EXIF Software"},
    {21, u"{EXIF_ExposureTime}", u"EXIF ExposureTime"},
    {21, u"{EXIF_FNumber}", u"EXIF FNumber"},
    {21, u"{EXIF_DateOriginal}", u"EXIF DateOriginal"},
    {21, u"{EXIF_TimeOriginal}", u"EXIF TimeOriginal"},
    {20, u"{EXIF_FocalLength}", u"EXIF FocalLength"},
    {20, u"{IMAGE_Width}", u"Source Image Width"},
    {20, u"{IMAGE_Height}", u"Source Image Height"},
    {20, u"{IMAGE_BitDepth}", u"Source Image BitDepth"},
    {20, u"{IMAGE_DPI}", u"Source Image DPI"},
    {23, u"{IMAGE_CreateDate}", u"Source Image CreateDate"},
    {23, u"{IMAGE_ModifiedDate}", u"Source Image ModifiedDate"},
    {23, u"{IMAGE_DstSize}", u"Destionation Image Size"},
    {23, u"{IMAGE_DstWidth}", u"Destionation Image Width"},
    {23, u"{IMage_DstHeight}", u"Destionation Image Height"},
};
// clang-format on

}  // namespace

// What the full versions know beyond the reader parameters.
struct TKtPictureInfoManager::TTarget {
  // Built on the stack for a single call; FileName refers to the caller's string, so a TTarget
  // must not be kept after the call returns.
  const TResizeInfo* Prs;
  const TBorderInfo* Pb;
  const QString& FileName;
};

// The message quotes the rebuilt text, not the EXIF original.
TWildcardDateError::TWildcardDateError(const QString& Text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid date and time").arg(Text).toStdString()),
      FText(Text) {}

// "a/b:c" becomes "a_b_c". "..\x" first becomes ".._x", then its leading ".." turns into "_.",
// giving "_._x".
QString SafeNameValue(QString Value) {
  for (QChar& C : Value) {
    if (C.unicode() < 0x20 || kUnsafeNameChars.contains(C)) C = u'_';
  }
  if (Value.startsWith(QStringLiteral(".."))) Value[0] = u'_';
  return Value;
}

// The table is filled at construction, so info() and the lookups work at once.
TKtPictureInfoManager::TKtPictureInfoManager() {
  InitWildcatData();
}

void TKtPictureInfoManager::SetClock(TClock Clock) {
  FClock = std::move(Clock);
}

// Without an injected clock this reads the system's local time on every call, so two time tokens
// in one text can straddle a change of second.
QDateTime TKtPictureInfoManager::Now() const {
  return FClock ? FClock() : QDateTime::currentDateTime();
}

// Id is the row position, so kRows must stay in the order of TWildcardId for Value's switch to
// match the tokens.
void TKtPictureInfoManager::InitWildcatData() {
  for (int Id = 0; Id < kWildcatCount; ++Id) {
    Finfo[Id].InfoType = kRows[Id].InfoType;
    Finfo[Id].WildcatId = Id;
    Finfo[Id].strWildcat = QString::fromUtf16(kRows[Id].Token);
    Finfo[Id].strWildcatDesc = QString::fromUtf16(kRows[Id].Desc);
  }
}

// A null Params returns Str before any value is computed, so the counter does not move.
QString TKtPictureInfoManager::Expand(const QString& Str, const imaging::ReaderParams* Params,
                                      const TTarget* Target) {
  if (!Params) return Str;
  QString Text = Str;
  // Tokens are taken in id order, and every occurrence of a token receives the single value
  // computed for it.
  for (const TWildcatData& Row : Finfo) {
    // Only a token that occurs is evaluated, so the counter moves once per text.
    if (!Text.contains(Row.strWildcat, Qt::CaseInsensitive)) continue;
    const QString Found = Value(Row.WildcatId, Params, Target);
    Text.replace(Row.strWildcat, Found, Qt::CaseInsensitive);
  }
  return Text;
}

QString TKtPictureInfoManager::Value(int WildID, const imaging::ReaderParams* Params,
                                     const TTarget* Target) {
  QString Result;
  switch (WildID) {
    // The base name needs a target; the reduced versions pass none and get "".
    case wiOriginalName:
      if (Target) Result = ExtractBaseName(Target->FileName);
      break;
    // Reads and advances the member counter through ConvertCounter, so the first {Counter} after a
    // reset writes "001".
    case wiCounter:
      Result = ConvertCounter(FCounter);
      break;
    // The current-date tokens use the clock and need neither Params nor a target.
    case wiTimeDate:
      Result = FormatDateTime(Now(), QStringLiteral("MM-DD-YYYY"));
      break;
    case wiTimeYear:
      Result = FormatDateTime(Now(), QStringLiteral("YYYY"));
      break;
    case wiTimeMonth:
      Result = FormatDateTime(Now(), QStringLiteral("MM"));
      break;
    case wiTimeDay:
      Result = FormatDateTime(Now(), QStringLiteral("DD"));
      break;
    // A file time is first written in the EXIF form so that it takes the same rebuild, parse and
    // flavour pattern as an EXIF date.
    case wiImageCreateDate:
    case wiImageModifiedDate:
      if (Target) {
        const QDateTime Time = WildID == wiImageCreateDate ? GetFileCreatedTime(Target->FileName)
                                                           : GetFileModifiedTime(Target->FileName);
        Result = ProcessDateAccordingtoJudge(FormatDateTime(Time, kExifDateTime));
      }
      break;
    case wiImageDstSize:
    case wiImageDstWidth:
    case wiImageDstHeight:
      // The destination size is the resized size plus the border, as GetTargertSize computes it.
      if (Target && Params) {
        int Tw = 0, Th = 0;
        TKtResizeManager::GetTargertSize(Target->Prs, Target->Pb, *Params, Tw, Th);
        if (WildID == wiImageDstSize)
          Result = QStringLiteral("%1x%2").arg(Tw).arg(Th);
        else
          Result = QString::number(WildID == wiImageDstWidth ? Tw : Th);
      }
      break;
    default:
      // Every case below reads Params, so a null Params leaves them all "".
      if (!Params) break;
      switch (WildID) {
        case wiExifModel:
          Result = Params->exif.cameraModel;
          break;
        case wiExifSoftware:
          Result = Params->exif.software;
          break;
        case wiExifExposureTime:
          Result = DealExposureTime(Params->exif.exposureTime);
          break;
        case wiExifFNumber:
          Result = GeneralNumber(Params->exif.fNumber);
          break;
        case wiExifDateOriginal:
        case wiExifTimeOriginal:
          Result =
              DateTimeOriginalDeal(Params->exif.dateTimeOriginal, WildID == wiExifTimeOriginal);
          break;
        case wiExifFocalLength:
          Result = GeneralNumber(Params->exif.focalLength);
          break;
        case wiImageWidth:
          Result = QString::number(Params->width);
          break;
        case wiImageHeight:
          Result = QString::number(Params->height);
          break;
        case wiImageBitDepth:
          // Bits per sample times samples per pixel: 8 and 3 give "24".
          Result = QString::number(Params->bitsPerSample * Params->samplesPerPixel);
          break;
        case wiImageDpi:
          Result = QString::number(Params->dpiX);
          break;
        default:
          break;
      }
      break;
  }
  // Only the Rename flavour sanitises; watermark text keeps every character.
  return FFlag == PicFlag::Rename ? SafeNameValue(Result) : Result;
}

QString TKtPictureInfoManager::ReplaceWildCard(const QString& Str,
                                               const imaging::ReaderParams* Params,
                                               const TResizeInfo* Prs, const TBorderInfo* Pb,
                                               const QString& FileName) {
  const TTarget Target{Prs, Pb, FileName};
  return Expand(Str, Params, &Target);
}

QStringList TKtPictureInfoManager::ReplaceWildcardByList(const QStringList& Str,
                                                         const imaging::ReaderParams* Params,
                                                         const TResizeInfo* Prs,
                                                         const TBorderInfo* Pb,
                                                         const QString& FileName) {
  // An empty list gives one empty line, not an empty list.
  if (Str.isEmpty()) return QStringList{QString()};
  QStringList Result;
  Result.reserve(Str.size());
  for (const QString& Line : Str)
    Result.append(ReplaceWildCard(Line, Params, Prs, Pb, FileName));
  return Result;
}

QString TKtPictureInfoManager::FindStringByWildcard(int WildID, const imaging::ReaderParams* Params,
                                                    const TResizeInfo* Prs, const TBorderInfo* Pb,
                                                    const QString& FileName) {
  const TTarget Target{Prs, Pb, FileName};
  return Value(WildID, Params, &Target);
}

QString TKtPictureInfoManager::ReplaceWildcard(const QString& Str,
                                               const imaging::ReaderParams* Params) {
  return Expand(Str, Params, nullptr);
}

QStringList TKtPictureInfoManager::ReplaceWildcardByList(const QStringList& Str,
                                                         const imaging::ReaderParams* Params) {
  if (Str.isEmpty()) return QStringList{QString()};
  QStringList Result;
  Result.reserve(Str.size());
  for (const QString& Line : Str)
    Result.append(ReplaceWildcard(Line, Params));
  return Result;
}

QString TKtPictureInfoManager::FindStringByWildcard(int WildID,
                                                    const imaging::ReaderParams* Params) {
  return Value(WildID, Params, nullptr);
}

// The first match wins; descriptions are compared exactly, case included.
QString TKtPictureInfoManager::FindWildCardByDes(const QString& Des) const {
  for (const TWildcatData& Row : Finfo) {
    if (Row.strWildcatDesc == Des) return Row.strWildcat;
  }
  return QString();
}

// The last match wins, and "no match" gives 0, the same as the first row's id.
std::int32_t TKtPictureInfoManager::IndexOf(const QString& Des) const {
  std::int32_t Result = 0;
  for (const TWildcatData& Row : Finfo) {
    if (Row.strWildcatDesc == Des) Result = Row.WildcatId;
  }
  return Result;
}

// The counter advances before it is formatted: 0 gives "001", 9 gives "010", 99 gives "100"; zero
// and negatives are written plain.
QString TKtPictureInfoManager::ConvertCounter(std::int32_t& I) {
  // Wraps like the 32-bit counter it is instead of overflowing.
  I = static_cast<std::int32_t>(static_cast<std::uint32_t>(I) + 1u);
  if (I >= 1 && I <= 9) return QStringLiteral("00") + QString::number(I);
  if (I >= 10 && I <= 99) return QStringLiteral("0") + QString::number(I);
  return QString::number(I);
}

// 0.008 s gives 1/0.008 = 125, written "1-125" for Rename and "1/125" for a watermark.
QString TKtPictureInfoManager::DealExposureTime(long double ExposureTime) const {
  // A zero, negative or non-finite time is no more usable than the reader's -1.
  if (ExposureTime == -1 || !std::isfinite(ExposureTime) || ExposureTime <= 0)
    return QStringLiteral("-1");
  const QString Prefix = FFlag == PicFlag::Rename ? QStringLiteral("1-") : QStringLiteral("1/");
  return Prefix + QString::number(RoundHalfEvenLong(1.0L / ExposureTime));
}

// "2021:07:04 13:05:09" is rebuilt as "07/04/2021 13:05:09"; with the Rename date pattern this
// becomes "07-04-2021", with the Rename time pattern "13-05-09".
QString TKtPictureInfoManager::TimeDeal(const QString& DateStr, const QString& FormatString) const {
  if (DateStr.isEmpty()) return FormatDateTime(Now(), FormatString);
  // "YYYY:MM:DD HH:MM:SS" -> "MM/DD/YYYY HH:MM:SS"
  QString MonthDay = DateStr.mid(5, 5);
  MonthDay.replace(u':', u'/');
  const QString Text = MonthDay + u'/' + DateStr.left(4) + DateStr.right(9);
  const std::optional<QDateTime> Time = ParseMonthDayYear(Text);
  if (!Time) throw TWildcardDateError(Text);
  return FormatDateTime(*Time, FormatString);
}

// For Rename the EXIF form above yields "07-04-2021- 13-05-09"; for a watermark, "07/04/2021
// 13:05:09".
QString TKtPictureInfoManager::ProcessDateAccordingtoJudge(const QString& DateStr) const {
  return TimeDeal(DateStr, FFlag == PicFlag::WarterMark ? kStampDateTime : kRenameDateTime);
}

QString TKtPictureInfoManager::DateTimeOriginalDeal(const QString& DateStr, bool IsTime) const {
  const bool Stamp = FFlag == PicFlag::WarterMark;
  if (IsTime) return TimeDeal(DateStr, Stamp ? kStampTime : kRenameTime);
  return TimeDeal(DateStr, Stamp ? kStampDate : kRenameDate);
}

// Separators sit at positions 2, 4+3=7, 11+4=15 and 16+6=22 of 26, which groups the entries as
// name and counter, current date, EXIF, source image, and destination size.
QStringList WildcardMenuCaptions(const TKtPictureInfoManager& Manager) {
  const auto& Rows = Manager.info();
  auto LastOfType = [&Rows](int Type) {
    int Last = -1;
    for (const TWildcatData& Row : Rows) {
      if (Row.InfoType == Type) Last = Row.WildcatId;
    }
    return Last;
  };
  const int Separators[] = {2, LastOfType(22) + 3, LastOfType(21) + 4, LastOfType(20) + 6};
  const int Entries = kWildcatCount + 4;
  QStringList Captions;
  int Next = 0;
  for (int Pos = 0; Pos < Entries; ++Pos) {
    const bool Separator =
        std::find(std::begin(Separators), std::end(Separators), Pos) != std::end(Separators);
    // Once all 22 descriptions are placed, any remaining position is filled with "-".
    if (Separator || Next >= kWildcatCount)
      Captions.append(QStringLiteral("-"));
    else
      Captions.append(Rows[Next++].strWildcatDesc);
  }
  return Captions;
}

}  // namespace lumora
