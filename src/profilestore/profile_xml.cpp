/*
 * Converts a TProfile to and from its XML profile file and checks a profile's records for
 * consistency. Writing goes through Writer, which turns each record into one element with
 * attributes, using the name tables below for enumerations and bit sets. Reading first parses the
 * bytes into a small Node tree, then reads each record's attributes through Fields, which keeps
 * only the first malformed value as the error and turns every later read into a no-op.
 * ReadProfileXml ends with CheckProfile, the same check SaveProfile runs before WriteProfileXml,
 * so both directions hold the same rules.
 */
#include "profilestore/profile_xml.h"

#include "base/format_table.h"
#include "profilestore/profile_manager.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumora::profilestore {
namespace {

using namespace std::string_view_literals;

// ---- Names of the enumerations and bit sets, by ordinal or bit number ----

// The format names are the profile elements of the format table.
constexpr auto kFormatNames = [] {
  std::array<std::string_view, kImageFormatCount> Names{};
  for (std::size_t I = 0; I < Names.size(); ++I)
    Names[I] = kFormatTable[I].ProfileElement;
  return Names;
}();
// Ties the format record's variant to the format table: F.index() of a TProfileFormatInfo is then
// its format ordinal, which writeFormat and CheckProfile rely on.
static_assert(std::variant_size_v<TProfileFormatInfo> == kImageFormatCount);

// Indexed by ResizeType; kResizeNone is written as kResizeNoneName instead of indexing here.
constexpr std::array kResizeTypeNames = {"by-size"sv, "by-percent"sv};
constexpr std::string_view kResizeNoneName = "none"sv;
// Files hold these names, never the ordinals; an entry's position is the ordinal its name maps to
// when read.
constexpr std::array kAlignNames = {"top-left"sv,    "top-center"sv,    "top-right"sv,
                                    "center-left"sv, "center"sv,        "center-right"sv,
                                    "bottom-left"sv, "bottom-center"sv, "bottom-right"sv};
constexpr std::array kStringAlignNames = {"left"sv, "center"sv, "right"sv};
constexpr std::array kWrapModeNames = {"manual"sv, "tile"sv};
constexpr std::array kOrientationNames = {"fit"sv, "horizontal"sv, "vertical"sv};
constexpr std::array kFontStyleBits = {"bold"sv, "italic"sv, "underline"sv, "strikeout"sv};

// parseTree refuses a start element once 16 are open, so a 17th level of nesting fails.
constexpr int kMaxDepth = 16;

// Every element, attribute and enumeration name goes through here as Latin-1.
QString str(std::string_view S) {
  return QString::fromLatin1(S.data(), qsizetype(S.size()));
}

template <std::size_t N>
QString bitList(std::uint32_t Bits, const std::array<std::string_view, N>& Names) {
  QStringList Parts;
  for (std::size_t I = 0; I < N; ++I)
    if (Bits & (1u << I)) Parts.append(str(Names[I]));
  return Parts.join(QLatin1Char(','));
}

// ---- Writing ----

class Writer {
 public:
  // Auto-formatting puts nested elements on indented lines of their own.
  explicit Writer(QByteArray* Out) : W_(Out) { W_.setAutoFormatting(true); }

  QXmlStreamWriter& xml() { return W_; }
  void start(std::string_view Element) { W_.writeStartElement(str(Element)); }
  void end() { W_.writeEndElement(); }

  void text(std::string_view Key, const QString& Value) { W_.writeAttribute(str(Key), Value); }
  void integer(std::string_view Key, qint64 Value) { text(Key, QString::number(Value)); }
  void boolean(std::string_view Key, bool Value) {
    text(Key, Value ? QStringLiteral("true") : QStringLiteral("false"));
  }
  // The shortest decimal form that reads back as the same float.
  void real(std::string_view Key, float Value) {
    QString S;
    // Tries 6 to 9 significant digits; 9 always round-trips a float, and 0.1f stops at 6 as "0.1"
    // rather than "0.100000001".
    for (int Precision = 6; Precision <= 9; ++Precision) {
      S = QString::number(double(Value), 'g', Precision);
      if (S.toFloat() == Value) break;
    }
    text(Key, S);
  }
  void colour(std::string_view Key, std::uint32_t Value) {
    // Eight upper-case hex digits with leading zeros, so 0x00FF0000 becomes "#00FF0000".
    text(Key,
         QLatin1Char('#') + QStringLiteral("%1").arg(Value, 8, 16, QLatin1Char('0')).toUpper());
  }
  // Ordinal must be below N; CheckProfile checks every ordinal written this way before SaveProfile
  // calls WriteProfileXml.
  template <std::size_t N>
  void name(std::string_view Key, std::size_t Ordinal,
            const std::array<std::string_view, N>& Names) {
    text(Key, str(Names[Ordinal]));
  }

 private:
  QXmlStreamWriter W_;
};

// A set of boxes as the rows' names, comma-separated.
QString rowList(int Bits, std::span<const TOptionRow> Rows) {
  QStringList Parts;
  for (std::size_t I = 0; I < Rows.size(); ++I)
    if (Bits & (1 << I)) Parts.append(QLatin1String(Rows[I].Cli));
  return Parts.join(QLatin1Char(','));
}

// A format's settings: one attribute per option of its table, in the table's order.
void writeFormat(Writer& W, const TProfileFormatInfo& F) {
  // F.index() picks the option table; each option's value moves as an int, and its Kind decides
  // how it is spelled.
  for (const TFormatOption& Option : FormatOptions(static_cast<TImageFormat>(F.index()))) {
    const int Value = Option.Field.Get(F);
    switch (Option.Kind) {
      case TOptionKind::Flag:
        // Stored as "true" or "false"; any non-zero value counts as set.
        W.boolean(Option.Key, Value != 0);
        break;
      case TOptionKind::Number:
      case TOptionKind::Choice:
        W.integer(Option.Key, Value);
        break;
      case TOptionKind::SizeSet:
        W.text(Option.Key, rowList(Value, Option.Rows));
        break;
    }
  }
}

void writeAlign(Writer& W, const TAlignInfo& A) {
  W.start("align");
  W.name("mode", A.ModeIdx, kAlignNames);
  W.integer("offset-x", A.OffsetX);
  W.integer("offset-y", A.OffsetY);
  W.end();
}

// No element is written when there is no shadow; readShadow then returns null, so absence survives
// a round trip.
void writeShadow(Writer& W, const TShadowInfo* S) {
  if (!S) return;
  W.start("shadow");
  W.integer("angle", S->Angle);
  W.integer("distance", S->Distance);
  W.integer("opacity", S->Opacity);
  W.real("blur", S->Blur);
  W.colour("color", S->Color);
  W.end();
}

void writeWatermark(Writer& W, const TWatermarkInfo& Wm) {
  W.start("watermark");
  // The text and image layers are each optional and both may be present; an empty <watermark>
  // stands for a record with neither.
  if (const TTextWatermarkInfo* T = Wm.TwmInfo.get()) {
    W.start("text-watermark");
    W.name("mode", T->Mode, kWrapModeNames);
    W.real("scale", T->Scale);
    W.real("rotate", T->Rotate);
    W.integer("gap", T->Gap);
    W.integer("opacity", T->Opacity);
    const TTextInfo& Ti = T->TextInfo;
    W.start("text");
    W.boolean("edge-enable", Ti.EdgeEnable);
    W.real("edge-thickness", Ti.EdgeThickness);
    W.colour("edge-color", Ti.EdgeColor);
    W.text("font-name", Ti.FontName);
    W.colour("font-color", Ti.FontColor);
    W.text("font-style", bitList(std::uint32_t(Ti.FontStyle), kFontStyleBits));
    W.name("font-align", Ti.FontAlign, kStringAlignNames);
    // One <line value> child per text line keeps the lines in order and lets each one hold
    // anything an attribute value can.
    for (const QString& Line : Ti.Text) {
      W.start("line");
      W.text("value", Line);
      W.end();
    }
    W.end();
    writeAlign(W, T->Align);
    writeShadow(W, T->Shadow.get());
    W.end();
  }
  if (const TImageWatermarkInfo* I = Wm.IwmInfo.get()) {
    W.start("image-watermark");
    W.text("file", I->ImageFileName);
    W.name("mode", I->Mode, kWrapModeNames);
    W.real("scale", I->Scale);
    W.real("rotate", I->rotate);
    W.integer("gap", I->Gap);
    W.integer("opacity", I->Opacity);
    writeAlign(W, I->Align);
    writeShadow(W, I->Shadow.get());
    W.end();
  }
  W.end();
}

void writeResize(Writer& W, const TResizeInfo& R) {
  W.start("resize");
  // kResizeNone has no entry in kResizeTypeNames and is written as "none".
  W.text("type",
         R.ResizeType == kResizeNone ? str(kResizeNoneName) : str(kResizeTypeNames[R.ResizeType]));
  W.integer("canvas-width", R.Width);
  W.integer("canvas-height", R.Height);
  // Only the sub-record that exists is written; on the save path CheckProfile has made sure it
  // matches ResizeType.
  if (const TResizeBySizeInfo* S = R.bySize()) {
    W.start("by-size");
    W.real("width", S->Width);
    W.real("height", S->Height);
    W.integer("unit", S->Unit);
    W.integer("resolution", S->Resolution);
    W.integer("rule", S->Rule);
    W.boolean("switch", S->Switch);
    W.integer("mode", S->Mode);
    W.integer("filter", S->Filter);
    W.colour("background", S->Background);
    W.end();
  } else if (const TResizeByPercentInfo* P = R.byPercent()) {
    W.start("by-percent");
    W.integer("percent", P->Percent);
    W.integer("filter", P->Filter);
    W.end();
  }
  W.end();
}

// ---- Reading: a small element tree, then one reader per record ----

struct Node {
  QString Name;
  QXmlStreamAttributes Attributes;
  std::vector<Node> Children;

  // Returns the first child of that name only; later duplicates are ignored by every reader here.
  const Node* child(std::string_view Element) const {
    for (const Node& C : Children)
      if (C.Name == str(Element)) return &C;
    return nullptr;
  }
};

// Builds the whole element tree, with names and attributes but no text content, before any record
// is read, so the readers can look children up by name in any order.
bool parseTree(QByteArrayView Data, Node& Root, QString& Error) {
  QXmlStreamReader R(Data.toByteArray());
  std::vector<Node*> Open;
  bool HaveRoot = false;
  while (!R.atEnd()) {
    R.readNext();
    if (R.isStartElement()) {
      if (Open.size() >= std::size_t(kMaxDepth)) {
        Error = QStringLiteral("elements are nested too deeply");
        return false;
      }
      // The first start element fills Root; each later one becomes the last child of the innermost
      // open element.
      Node* N = &Root;
      if (!Open.empty()) {
        // Only the innermost open node gains children, and none of its children is open at that
        // moment, so the pointers in Open stay valid when this vector grows.
        Open.back()->Children.emplace_back();
        N = &Open.back()->Children.back();
      }
      N->Name = R.name().toString();
      N->Attributes = R.attributes();
      Open.push_back(N);
      HaveRoot = true;
    } else if (R.isEndElement()) {
      Open.pop_back();
    }
  }
  // A premature end or any other reader error, and a document with no element, both fail with the
  // line where reading stopped.
  if (R.hasError() || !HaveRoot) {
    Error = QStringLiteral("not well-formed XML (line %1: %2)")
                .arg(R.lineNumber())
                .arg(R.hasError() ? R.errorString() : QStringLiteral("no element"));
    return false;
  }
  return true;
}

// Reads the attributes of one element into record fields; the first malformed value is the error.
class Fields {
 public:
  Fields(const Node& N, QString& Error) : N_(N), Error_(Error) {}

  // An absent attribute leaves Out as it was, so every record keeps its defaults for keys the file
  // omits.
  void integer(std::string_view Key, std::int32_t& Out) {
    if (auto V = value(Key)) {
      bool Ok = false;
      const int I = V->toInt(&Ok);
      Ok ? void(Out = I) : fail(Key, *V, "a whole number");
    }
  }
  // toUInt refuses negative text such as "-1", and "256" fails the range check.
  void byte(std::string_view Key, std::uint8_t& Out) {
    if (auto V = value(Key)) {
      bool Ok = false;
      const uint I = V->toUInt(&Ok);
      Ok&& I <= 255 ? void(Out = std::uint8_t(I)) : fail(Key, *V, "a whole number from 0 to 255");
    }
  }
  void boolean(std::string_view Key, bool& Out) {
    if (auto V = value(Key)) {
      // "1" and "0" are accepted as well as the words; anything else, including "True", is an
      // error.
      if (*V == u"true" || *V == u"1")
        Out = true;
      else if (*V == u"false" || *V == u"0")
        Out = false;
      else
        fail(Key, *V, "true or false");
    }
  }
  void real(std::string_view Key, float& Out) {
    if (auto V = value(Key)) {
      bool Ok = false;
      const float F = V->toFloat(&Ok);
      // Infinite and NaN values are refused even when the text parses.
      Ok&& std::isfinite(F) ? void(Out = F) : fail(Key, *V, "a number");
    }
  }
  void colour(std::string_view Key, std::uint32_t& Out) {
    if (auto V = value(Key)) {
      // Text of 2 to 9 characters starting with '#' means 1 to 8 hex digits, so "#FF" reads as
      // 0x000000FF.
      bool Ok = V->size() >= 2 && V->size() <= 9 && V->startsWith(u'#');
      const uint C = Ok ? V->mid(1).toUInt(&Ok, 16) : 0;
      // toUInt would accept a leading '+', so "#+FF" is refused here.
      Ok && !V->mid(1).startsWith(u'+') ? void(Out = C) : fail(Key, *V, "a colour #AARRGGBB");
    }
  }
  void text(std::string_view Key, QString& Out) {
    if (auto V = value(Key)) Out = V->toString();
  }
  template <typename E, std::size_t N>
  void name(std::string_view Key, const std::array<std::string_view, N>& Names, E& Out) {
    // Exact, case-sensitive match; the position found becomes the enumeration value.
    if (auto V = value(Key)) {
      for (std::size_t I = 0; I < N; ++I)
        if (*V == str(Names[I])) {
          Out = E(I);
          return;
        }
      fail(Key, *V, "a known name");
    }
  }
  template <typename T, std::size_t N>
  void bits(std::string_view Key, const std::array<std::string_view, N>& Names, T& Out) {
    std::array<QString, N> Texts;
    for (std::size_t I = 0; I < N; ++I)
      Texts[I] = str(Names[I]);
    bitsOf(Key, std::span<const QString>(Texts), Out);
  }
  // One option of a format's table into its field.
  void option(const TFormatOption& Option, TProfileFormatInfo& F) {
    // Starts from the field's current value, so an absent key leaves the default in place; Set
    // runs even then and writes the same value back.
    std::int32_t Value = Option.Field.Get(F);
    switch (Option.Kind) {
      case TOptionKind::Flag: {
        bool On = Value != 0;
        boolean(Option.Key, On);
        Value = On ? 1 : 0;
        break;
      }
      case TOptionKind::Number:
      case TOptionKind::Choice:
        integer(Option.Key, Value);
        break;
      case TOptionKind::SizeSet: {
        QList<QString> Names;
        for (const TOptionRow& Row : Option.Rows)
          Names.append(QLatin1String(Row.Cli));
        bitsOf(Option.Key, std::span<const QString>(Names), Value);
        break;
      }
    }
    Option.Field.Set(F, Value);
  }

 private:
  template <typename T>
  void bitsOf(std::string_view Key, std::span<const QString> Names, T& Out) {
    if (auto V = value(Key)) {
      std::uint32_t Bits = 0;
      for (QStringView Part : V->split(u',', Qt::SkipEmptyParts)) {
        std::size_t I = 0;
        while (I < Names.size() && Part.trimmed() != Names[I])
          ++I;
        if (I == Names.size()) return fail(Key, *V, "a list of known names");
        Bits |= 1u << I;
      }
      Out = T(Bits);
    }
  }
  std::optional<QStringView> value(std::string_view Key) const {
    const QString K = str(Key);
    // Once Error holds a message every read returns nothing, so the first malformed value stays
    // the reported one and later fields keep their defaults.
    if (!Error_.isEmpty() || !N_.Attributes.hasAttribute(K)) return std::nullopt;
    return N_.Attributes.value(K);
  }
  void fail(std::string_view Key, QStringView Value, const char* Expected) {
    // Gives messages such as <shadow blur="x">: expected a number.
    Error_ = QStringLiteral("<%1 %2=\"%3\">: expected %4")
                 .arg(N_.Name, str(Key), Value.toString(), QLatin1String(Expected));
  }

  const Node& N_;
  QString& Error_;
};

void readAlign(const Node* N, TAlignInfo& A, QString& Error) {
  // A missing <align> leaves A with its defaults.
  if (!N) return;
  Fields F(*N, Error);
  F.name("mode", kAlignNames, A.ModeIdx);
  F.integer("offset-x", A.OffsetX);
  F.integer("offset-y", A.OffsetY);
}

std::shared_ptr<TShadowInfo> readShadow(const Node* N, QString& Error) {
  if (!N) return nullptr;
  auto S = std::make_shared<TShadowInfo>();
  Fields F(*N, Error);
  F.integer("angle", S->Angle);
  F.integer("distance", S->Distance);
  F.integer("opacity", S->Opacity);
  F.real("blur", S->Blur);
  F.colour("color", S->Color);
  return S;
}

// Returns a record even when neither layer element is present.
std::shared_ptr<TWatermarkInfo> readWatermark(const Node& N, QString& Error) {
  auto Wm = std::make_shared<TWatermarkInfo>();
  if (const Node* Tn = N.child("text-watermark")) {
    auto T = std::make_shared<TTextWatermarkInfo>();
    Fields F(*Tn, Error);
    F.name("mode", kWrapModeNames, T->Mode);
    F.real("scale", T->Scale);
    F.real("rotate", T->Rotate);
    F.integer("gap", T->Gap);
    F.integer("opacity", T->Opacity);
    if (const Node* Text = Tn->child("text")) {
      TTextInfo& Ti = T->TextInfo;
      Fields G(*Text, Error);
      G.boolean("edge-enable", Ti.EdgeEnable);
      G.real("edge-thickness", Ti.EdgeThickness);
      G.colour("edge-color", Ti.EdgeColor);
      G.text("font-name", Ti.FontName);
      G.colour("font-color", Ti.FontColor);
      G.bits("font-style", kFontStyleBits, Ti.FontStyle);
      G.name("font-align", kStringAlignNames, Ti.FontAlign);
      for (const Node& Line : Text->Children) {
        // Only <line> children count, in document order; a line without a value attribute becomes
        // an empty string.
        if (Line.Name != u"line") continue;
        QString Value;
        Fields(Line, Error).text("value", Value);
        Ti.Text.append(Value);
      }
    }
    readAlign(Tn->child("align"), T->Align, Error);
    T->Shadow = readShadow(Tn->child("shadow"), Error);
    Wm->TwmInfo = std::move(T);
  }
  if (const Node* In = N.child("image-watermark")) {
    auto I = std::make_shared<TImageWatermarkInfo>();
    Fields F(*In, Error);
    F.text("file", I->ImageFileName);
    F.name("mode", kWrapModeNames, I->Mode);
    F.real("scale", I->Scale);
    F.real("rotate", I->rotate);
    F.integer("gap", I->Gap);
    F.integer("opacity", I->Opacity);
    readAlign(In->child("align"), I->Align, Error);
    I->Shadow = readShadow(In->child("shadow"), Error);
    Wm->IwmInfo = std::move(I);
  }
  return Wm;
}

std::shared_ptr<TResizeInfo> readResize(const Node& N, QString& Error) {
  auto R = std::make_shared<TResizeInfo>();
  Fields F(N, Error);
  std::uint8_t Type = kResizeNone;
  // "none" is handled here because it is not in kResizeTypeNames, and a missing type also means
  // kResizeNone.
  if (N.Attributes.hasAttribute(QStringLiteral("type")) &&
      N.Attributes.value(QStringLiteral("type")) != str(kResizeNoneName))
    F.name("type", kResizeTypeNames, Type);
  R->ResizeType = Type;
  F.integer("canvas-width", R->Width);
  F.integer("canvas-height", R->Height);
  // The sub-record is created even when its element is missing, with default fields, so it still
  // matches the type for CheckProfile; a sub-element of the other kind is ignored.
  if (Type == rtBySize) {
    TResizeBySizeInfo S;
    if (const Node* Sn = N.child("by-size")) {
      Fields G(*Sn, Error);
      G.real("width", S.Width);
      G.real("height", S.Height);
      G.byte("unit", S.Unit);
      G.integer("resolution", S.Resolution);
      G.byte("rule", S.Rule);
      G.boolean("switch", S.Switch);
      G.byte("mode", S.Mode);
      G.integer("filter", S.Filter);
      G.colour("background", S.Background);
    }
    R->PInfo = std::make_shared<TResizeSubInfo>(S);
  } else if (Type == rtByPercent) {
    TResizeByPercentInfo P;
    if (const Node* Pn = N.child("by-percent")) {
      Fields G(*Pn, Error);
      G.integer("percent", P.Percent);
      G.integer("filter", P.Filter);
    }
    R->PInfo = std::make_shared<TResizeSubInfo>(P);
  }
  return R;
}

// Reads both parts when both are present; CheckProfile then refuses the record, as it does one
// with neither.
std::shared_ptr<TCropInfo> readCrop(const Node& N, QString& Error) {
  auto C = std::make_shared<TCropInfo>();
  if (const Node* An = N.child("auto")) {
    auto A = std::make_shared<TCropAutoInfo>();
    Fields F(*An, Error);
    F.integer("ratio-index", A->RatioIdx);
    F.integer("scale-width", A->ScaleWidth);
    F.integer("scale-height", A->ScaleHeight);
    F.name("orientation", kOrientationNames, A->Orientation);
    C->PCropAuto = std::move(A);
  }
  if (const Node* Mn = N.child("manual")) {
    auto M = std::make_shared<TCropManualInfo>();
    Fields F(*Mn, Error);
    F.integer("top", M->Top);
    F.integer("left", M->Left);
    F.integer("width", M->Width);
    F.integer("height", M->Height);
    C->PCropManual = std::move(M);
  }
  return C;
}

bool finite(float F) {
  return std::isfinite(F);
}

}  // namespace

// Returns the first inconsistency as a message, or an empty string when the profile is consistent;
// SaveProfile calls it before writing and ReadProfileXml after reading.
QString CheckProfile(const TProfile& P) {
  if (P.Format >= kImageFormatCount) return QStringLiteral("unknown output format");
  // A null format record is allowed; only a present one must match Format.
  if (P.FormatPointer && P.FormatPointer->index() != P.Format)
    return QStringLiteral("the format record is not that of the profile's format");
  if (P.FormatPointer)
    for (const TFormatOption& Option : FormatOptions(P.Format))
      if (Option.Kind == TOptionKind::SizeSet &&
          Option.Field.Get(*P.FormatPointer) >> Option.Rows.size())
        return QStringLiteral("unknown icon size bits");
  if (const TResizeInfo* R = P.SizePointer.get()) {
    // kResizeNone requires no sub-record, the two other types require their own, and any other
    // type value never matches.
    const bool Matches = R->ResizeType == kResizeNone   ? !R->PInfo
                         : R->ResizeType == rtBySize    ? R->bySize() != nullptr
                         : R->ResizeType == rtByPercent ? R->byPercent() != nullptr
                                                        : false;
    if (!Matches) return QStringLiteral("the resize sub-record does not match the resize type");
    if (const TResizeBySizeInfo* S = R->bySize(); S && !(finite(S->Width) && finite(S->Height)))
      return QStringLiteral("the resize box is not a finite size");
  }
  if (const TWatermarkInfo* W = P.WatermarkPointer.get()) {
    auto LayerOk = [](const TAlignInfo& A, TWrapMode M, float Scale, float Rotate,
                      const TShadowInfo* S) {
      // Ranges are checked against the sizes of the name tables, which hold the values
      // WriteProfileXml can spell.
      return A.ModeIdx < kAlignNames.size() && M < kWrapModeNames.size() && finite(Scale) &&
             finite(Rotate) && (!S || finite(S->Blur));
    };
    if (const TTextWatermarkInfo* T = W->TwmInfo.get()) {
      const TTextInfo& Ti = T->TextInfo;
      if (!LayerOk(T->Align, T->Mode, T->Scale, T->Rotate, T->Shadow.get()) ||
          Ti.FontAlign >= kStringAlignNames.size() || !finite(Ti.EdgeThickness) ||
          (Ti.FontStyle & ~0xF) != 0)
        return QStringLiteral("the text watermark holds a value out of range");
    }
    if (const TImageWatermarkInfo* I = W->IwmInfo.get())
      if (!LayerOk(I->Align, I->Mode, I->Scale, I->rotate, I->Shadow.get()))
        return QStringLiteral("the image watermark holds a value out of range");
  }
  if (const TCropInfo* C = P.CropPointer.get()) {
    // True when both parts are present or both are absent.
    if (!C->PCropAuto == !C->PCropManual)
      return QStringLiteral("the crop record must hold exactly one of automatic and manual");
    if (C->PCropAuto && C->PCropAuto->Orientation >= kOrientationNames.size())
      return QStringLiteral("unknown crop orientation");
  }
  return {};
}

bool WriteProfileXml(const TProfile& P, QByteArray& Out) {
  // Out is cleared first, so earlier contents never mix with the new document.
  Out.clear();
  Writer W(&Out);
  W.xml().writeStartDocument();
  W.start("lumora-profile");
  // The version lets ReadProfileXml refuse files written in a newer format.
  W.integer("version", kProfileFileVersion);
  W.text("name", P.Name);
  W.name("format", P.Format, kFormatNames);
  W.text("category", P.Category);
  W.text("description", P.Description);
  if (P.FormatPointer) {
    // The element is named by the record's own index; on the save path CheckProfile ties that
    // index to Format.
    W.start(kFormatNames[P.FormatPointer->index()]);
    writeFormat(W, *P.FormatPointer);
    W.end();
  }
  // Each optional record is written only when present, so a missing record is still missing when
  // read back.
  if (P.SizePointer) writeResize(W, *P.SizePointer);
  if (P.WatermarkPointer) writeWatermark(W, *P.WatermarkPointer);
  if (const TCorrectionInfo* C = P.CorrectionPointer.get()) {
    W.start("correction");
    W.integer("brightness", C->Brightness);
    W.integer("contrast", C->Contrast);
    W.integer("saturation", C->Saturation);
    W.integer("blur", C->Blur);
    W.integer("sharpen", C->Sharpen);
    W.boolean("grayscale", C->Grayscale);
    W.end();
  }
  if (const TRenameInfo* R = P.RenamePointer.get()) {
    W.start("rename");
    W.integer("index", R->Index);
    W.text("wild", R->Wild);
    W.boolean("advanced", R->IsAdvance);
    W.end();
  }
  if (const TBorderInfo* B = P.BorderPointer.get()) {
    W.start("border");
    W.integer("left", B->Left);
    W.integer("right", B->Right);
    W.integer("top", B->Top);
    W.integer("bottom", B->Bottom);
    W.colour("color", B->Color);
    W.integer("method", B->BorderMethod);
    W.boolean("apply", B->ApplyBorder);
    W.boolean("advanced", B->Mode);
    W.end();
  }
  if (const TCropInfo* C = P.CropPointer.get()) {
    W.start("crop");
    if (const TCropAutoInfo* A = C->PCropAuto.get()) {
      W.start("auto");
      W.integer("ratio-index", A->RatioIdx);
      W.integer("scale-width", A->ScaleWidth);
      W.integer("scale-height", A->ScaleHeight);
      W.name("orientation", A->Orientation, kOrientationNames);
      W.end();
    }
    if (const TCropManualInfo* M = C->PCropManual.get()) {
      W.start("manual");
      W.integer("top", M->Top);
      W.integer("left", M->Left);
      W.integer("width", M->Width);
      W.integer("height", M->Height);
      W.end();
    }
    W.end();
  }
  W.end();
  W.xml().writeEndDocument();
  // The writer drops characters that XML cannot hold and flags it.
  return !W.xml().hasError();
}

// Out changes only on success, because the profile is built in a local copy; Error is cleared on
// entry and holds the reason after a false return.
bool ReadProfileXml(QByteArrayView Data, TProfile& Out, QString& Error) {
  Error.clear();
  Node Root;
  if (!parseTree(Data, Root, Error)) return false;
  if (Root.Name != u"lumora-profile") {
    Error = QStringLiteral("not a profile file (its root element is <%1>)").arg(Root.Name);
    return false;
  }
  bool Ok = false;
  // A missing version attribute gives an empty value, which fails toInt, so such a file is
  // refused.
  const int Version = Root.Attributes.value(QStringLiteral("version")).toInt(&Ok);
  if (!Ok || Version < 1) {
    Error = QStringLiteral("the profile file has no valid version");
    return false;
  }
  if (Version > kProfileFileVersion) {
    Error =
        QLatin1String(kNewerProfileVersionReason) +
        QStringLiteral(" %1; this program reads up to %2").arg(Version).arg(kProfileFileVersion);
    return false;
  }

  TProfile P;
  Fields F(Root, Error);
  F.text("name", P.Name);
  F.name("format", kFormatNames, P.Format);
  F.text("category", P.Category);
  F.text("description", P.Description);
  // Only the first child named after any format is used; children with other names are skipped
  // here, and one named after a format other than Format is an error.
  for (const Node& C : Root.Children) {
    if (!Error.isEmpty()) break;
    std::size_t Index = 0;
    while (Index < kFormatNames.size() && C.Name != str(kFormatNames[Index]))
      ++Index;
    if (Index == kFormatNames.size()) continue;
    if (Index != P.Format) {
      Error = QStringLiteral("the format record <%1> is not that of the format %2")
                  .arg(C.Name, str(kFormatNames[P.Format]));
      break;
    }
    // Starting from the format's defaults means missing attributes keep their default values.
    TProfileFormatInfo Info = DefaultFormatSettings(static_cast<TImageFormat>(Index));
    Fields G(C, Error);
    for (const TFormatOption& Option : FormatOptions(static_cast<TImageFormat>(Index)))
      G.option(Option, Info);
    P.FormatPointer = std::make_shared<TProfileFormatInfo>(std::move(Info));
    break;
  }
  // Each record is read from the first child of its name; an error while reading it still makes
  // the function return false below.
  if (const Node* N = Root.child("resize")) P.SizePointer = readResize(*N, Error);
  if (const Node* N = Root.child("watermark")) P.WatermarkPointer = readWatermark(*N, Error);
  if (const Node* N = Root.child("correction")) {
    auto C = std::make_shared<TCorrectionInfo>();
    Fields G(*N, Error);
    G.integer("brightness", C->Brightness);
    G.integer("contrast", C->Contrast);
    G.integer("saturation", C->Saturation);
    G.integer("blur", C->Blur);
    G.integer("sharpen", C->Sharpen);
    G.boolean("grayscale", C->Grayscale);
    P.CorrectionPointer = std::move(C);
  }
  if (const Node* N = Root.child("rename")) {
    auto R = std::make_shared<TRenameInfo>();
    Fields G(*N, Error);
    G.integer("index", R->Index);
    G.text("wild", R->Wild);
    G.boolean("advanced", R->IsAdvance);
    P.RenamePointer = std::move(R);
  }
  if (const Node* N = Root.child("border")) {
    auto B = std::make_shared<TBorderInfo>();
    Fields G(*N, Error);
    G.integer("left", B->Left);
    G.integer("right", B->Right);
    G.integer("top", B->Top);
    G.integer("bottom", B->Bottom);
    G.colour("color", B->Color);
    G.integer("method", B->BorderMethod);
    G.boolean("apply", B->ApplyBorder);
    G.boolean("advanced", B->Mode);
    P.BorderPointer = std::move(B);
  }
  if (const Node* N = Root.child("crop")) P.CropPointer = readCrop(*N, Error);
  // CheckProfile runs only when parsing found no error, so Error keeps the first parse problem.
  if (Error.isEmpty()) Error = CheckProfile(P);
  if (!Error.isEmpty()) return false;
  Out = std::move(P);
  return true;
}

}  // namespace lumora::profilestore
