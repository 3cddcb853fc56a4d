/*
 * Turns the text of the GIF frame delay edit into milliseconds and checks it while the user types.
 * The validator and GifDelayMsFromText share one digit test and one clamp to the GIF options'
 * range. The translated "None" text is accepted as it stands, but it reads as the minimum delay.
 */
#include "shell/panels/gif_delay_edit.h"

#include <QCoreApplication>

#include <algorithm>

namespace lumora {

namespace {

bool AllDigits(const QString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

int ClampDelay(qlonglong Ms) {
  return static_cast<int>(std::clamp<qlonglong>(Ms, kGifDelayMinMs, kGifDelayMaxMs));
}

}  // namespace

QString GifDelayNoneText() {
  return QCoreApplication::translate("lumora::TFormatPanel", "None");
}

QValidator::State TGifDelayValidator::validate(QString& Input, int& /*Pos*/) const {
  if (Input == GifDelayNoneText()) return Acceptable;
  if (Input.isEmpty()) return Intermediate;
  // Signs, spaces and text longer than kGifDelayDigits are refused outright, so toInt below only
  // ever sees up to five plain digits.
  if (Input.size() > kGifDelayDigits || !AllDigits(Input)) return Invalid;
  const int Ms = Input.toInt();
  return Ms >= kGifDelayMinMs && Ms <= kGifDelayMaxMs ? Acceptable : Intermediate;
}

void TGifDelayValidator::fixup(QString& Input) const {
  if (Input == GifDelayNoneText()) return;
  Input = QString::number(GifDelayMsFromText(Input));
}

int GifDelayMsFromText(const QString& Text) {
  // A string of digits too long for qlonglong also falls back to the minimum through Ok. Anything
  // readable is clamped: "50" gives kGifDelayMinMs and "99999" gives kGifDelayMaxMs.
  if (Text.isEmpty() || !AllDigits(Text)) return kGifDelayMinMs;
  bool Ok = false;
  const qlonglong Ms = Text.toLongLong(&Ok);
  return Ok ? ClampDelay(Ms) : kGifDelayMinMs;
}

}  // namespace lumora
