// The frame delay of an animated GIF as typed on the Gif page: whole milliseconds from 100 to
// 60000, at most five digits, or the word "None" that the edit holds while animation is off.
#pragma once

#include <QValidator>

#include "base/format_options.h"

namespace lumora {

// kGifDelayMinMs and kGifDelayMaxMs are the GIF options' own range.
inline constexpr int kGifDelayDigits = 5;

// The text the delay edit shows while animation is off.
QString GifDelayNoneText();

// Accepts digits only (a number in range is Acceptable, a shorter or larger one Intermediate so
// the user can go on typing) and the "None" text. fixup() brings a number into range, an empty
// edit back to the minimum.
class TGifDelayValidator final : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& Input, int& Pos) const override;
  void fixup(QString& Input) const override;
};

// The delay in milliseconds the edit's text stands for: "None", empty or unreadable text means
// the minimum, a number is brought into range.
int GifDelayMsFromText(const QString& Text);

}  // namespace lumora
