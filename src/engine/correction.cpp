/*
 * Converts correction slider values and stored profile values into the correction record,
 * summarises sliders as text and applies a record to an image. Brightness and saturation are held
 * scaled by 5.12, and a preview record divides sharpen by the ratio of two widths. ProcCorrection
 * chains greyscale, colour, blur and sharpen steps on a working image and writes it back only when
 * a step ran.
 */
#include "engine/correction.h"

#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/rounding.h"
#include "imaging/ops/colour_ops.h"
#include "imaging/ops/geometry_ops.h"

namespace lumora {

namespace {

std::int32_t ScaleBy512(std::int32_t Value) {
  // 10 gives 51.2, kept as 51; -5 gives -25.6, kept as -26.
  return RoundHalfEven(Value * 5.12);
}

QString Line(const char* Caption, std::int32_t Value) {
  return QLatin1String(Caption) + QString::number(Value);
}

// Halves to even on the extended-precision quotient, so a ratio that is not exact in double
// does not drift onto or off a half.
std::int32_t RoundHalfEvenLong(long double Value) {
  const long double Floor = std::floor(Value);
  const long double Frac = Value - Floor;
  long double Result = Floor;
  // Only an exact half looks at the floor's parity: 2.5 stays 2, 3.5 becomes 4, and 2.6 becomes 3.
  if (Frac > 0.5L || (Frac == 0.5L && std::fmod(Floor, 2.0L) != 0.0L)) Result += 1.0L;
  return RoundHalfEven(double(Result));
}

}  // namespace

std::int32_t ScaleCorrectionSlider(std::int32_t Slider) {
  // Only positive sliders are scaled: 10 becomes 51, while -10 and 0 pass unchanged.
  return Slider > 0 ? ScaleBy512(Slider) : Slider;
}

TCorrectionInfo BuildCorrectionInfo(const TCorrectionSliders& Sliders, bool IsPre) {
  TCorrectionInfo Info;
  Info.Brightness = ScaleCorrectionSlider(Sliders.Brightness);
  Info.Contrast = Sliders.Contrast;
  Info.Saturation = ScaleCorrectionSlider(Sliders.Saturation);
  // One slider holds both effects: 25 gives Blur 2 (2.5 halves to even) and 35 gives Blur 4; -7
  // gives Sharpen 7.
  if (Sliders.BlurSharpen >= 0) {
    Info.Blur = RoundHalfEven(Sliders.BlurSharpen / 10.0);
    Info.Sharpen = 0;
  } else {
    Info.Blur = 0;
    Info.Sharpen = -Sliders.BlurSharpen;
  }
  Info.Grayscale = Sliders.Grayscale;
  Info.IsPre = IsPre;
  return Info;
}

TCorrectionInfo ScaleProfileCorrection(const TCorrectionInfo& Stored) {
  TCorrectionInfo Info = Stored;
  // Unlike a slider, stored values are scaled whatever their sign.
  Info.Brightness = ScaleBy512(Stored.Brightness);
  Info.Saturation = ScaleBy512(Stored.Saturation);
  Info.IsPre = false;
  return Info;
}

TCorrectionInfo PreviewCorrectionInfo(const TCorrectionInfo& Info, std::int32_t BoxWidth,
                                      std::int32_t PreviewWidth) {
  TCorrectionInfo Pre = Info;
  Pre.IsPre = true;
  // Sharpen is divided by BoxWidth / PreviewWidth: 6 with widths 800 and 400 gives 3. A width
  // below 1 leaves Sharpen unchanged.
  if (BoxWidth >= 1 && PreviewWidth >= 1) {
    const long double Scale = static_cast<long double>(BoxWidth) / PreviewWidth;
    Pre.Sharpen = RoundHalfEvenLong(Info.Sharpen / Scale);
  }
  return Pre;
}

QString GetCorrectionSummary(const TCorrectionSliders& Sliders) {
  QStringList Lines;
  if (Sliders.Brightness != 0) Lines << Line("Brightness: ", Sliders.Brightness);
  if (Sliders.Contrast != 0) Lines << Line("Contrast: ", Sliders.Contrast);
  if (Sliders.Saturation != 0) Lines << Line("Saturation: ", Sliders.Saturation);
  if (Sliders.BlurSharpen > 0) Lines << Line("Blur: ", Sliders.BlurSharpen);
  if (Sliders.BlurSharpen < 0) Lines << Line("Sharpen: ", -Sliders.BlurSharpen);
  if (Sliders.Grayscale) Lines << QStringLiteral("Effect: GrayScale");
  // Lines are joined with carriage returns; no effect at all gives "None".
  return Lines.isEmpty() ? QStringLiteral("None") : Lines.join(QLatin1Char('\r'));
}

QString GetCorrectionShortSummary(const TCorrectionSliders& Sliders) {
  struct Entry {
    bool Used;
    QString Text;
    QString AsFirst;  // how the entry reads when it heads the shortened text
    int Weight;
  };
  const std::int32_t Bs = Sliders.BlurSharpen;
  const QString BsText = Bs > 0 ? Line("Blur: ", Bs) : Line("Sharpen: ", std::abs(Bs));
  const Entry Entries[] = {
      {Sliders.Brightness != 0, Line("Brightness: ", Sliders.Brightness), {}, 1},
      {Sliders.Contrast != 0, Line("Contrast: ", Sliders.Contrast), {}, 1},
      {Sliders.Saturation != 0, Line("Saturation: ", Sliders.Saturation), {}, 1},
      {Bs != 0, BsText, Line("Blur: ", std::abs(Bs)), 2},
      {Sliders.Grayscale, QStringLiteral("Effect: GrayScale"), {}, 0},
  };
  QString Text;
  QString First;
  int Count = 0;
  for (const Entry& E : Entries) {
    if (!E.Used) continue;
    // A sharpen entry that heads the shortened text is shown with the "Blur: " caption.
    if (First.isEmpty()) First = E.AsFirst.isEmpty() ? E.Text : E.AsFirst;
    // Blur or sharpen counts as two entries and greyscale as none. Once two have been written, any
    // further entry replaces the text with the first one and "......": brightness, contrast and
    // greyscale give "Brightness: n", a line break and "......".
    if (Count < 2) {
      if (!Text.isEmpty()) Text += QLatin1Char('\r');
      Text += E.Text;
    } else {
      Text = First + QStringLiteral("\r......");
    }
    Count += E.Weight;
  }
  return Text.isEmpty() ? QStringLiteral("None") : Text;
}

void ProcCorrection(const TCorrectionInfo* Correct, QImage* View) {
  if (!Correct || !View || View->isNull()) return;
  const TCorrectionInfo& C = *Correct;
  using namespace lumora::imaging;

  QImage Work;
  bool Changed = false;
  // Each step reads the previous step's result, or the view itself before the first one.
  auto Current = [&]() -> const QImage& { return Changed ? Work : *View; };

  // Steps run in a fixed order: greyscale, colours, blur, sharpen.
  if (C.Grayscale) {
    Work = toGrey(Current());
    Changed = true;
  }
  if (C.Brightness != 0 || C.Contrast != 0 || C.Saturation != 0) {
    Work = adjustColours(Current(), C.Brightness, C.Contrast, C.Saturation);
    Changed = true;
  }
  // A negative Blur or Sharpen (only from a damaged profile) applies nothing; in particular it
  // must not cost a lossy round trip through the blur width.
  if (C.Blur > 0) {
    if (C.IsPre) {
      Work = blur(Current(), C.Blur);
    } else {
      // A full-size image is blurred at kCorrectionBlurWidth wide with its aspect kept (height at
      // least 1), then resampled back to its own size.
      const QSize Full = View->size();
      const int Height =
          std::max(1, RoundHalfEven(double(Full.height()) * kCorrectionBlurWidth / Full.width()));
      const QImage Small =
          blur(resampleWithoutFilter(Current(), QSize(kCorrectionBlurWidth, Height)), C.Blur);
      Work = resampleWithoutFilter(Small, Full);
    }
    Changed = true;
  }
  if (C.Sharpen > 0) {
    Work = sharpen(Current(), C.Sharpen);
    Changed = true;
  }
  // A null final result leaves the view as it was.
  if (Changed && !Work.isNull()) *View = Work;
}

}  // namespace lumora
