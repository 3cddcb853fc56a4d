// The Formats page and a format's settings record: the controls take a stored record, and the
// current format's controls become one. Both walk the format's option table.
#include <QCheckBox>
#include <QComboBox>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QSlider>

#include "shell/panels/format_panel.h"
#include "shell/panels/gif_delay_edit.h"
#include "ui_format_panel.h"

namespace lumora {

namespace {

QLatin1StringView Name(std::string_view Text) {
  return QLatin1StringView(Text.data(), static_cast<qsizetype>(Text.size()));
}

// The check box of one row of a set of boxes.
QString BoxName(const TFormatOption& Option, const TOptionRow& Row) {
  return Name(Option.Control) + QLatin1StringView(Row.Cli);
}

}  // namespace

void TFormatPanel::SetOptionControl(const TFormatOption& Option, int Value) {
  switch (Option.Kind) {
    case TOptionKind::Flag:
      findChild<QCheckBox*>(Name(Option.Control))->setChecked(Value != 0);
      return;
    case TOptionKind::Number:
      // A slider, or the GIF delay's edit.
      if (auto* Slider = findChild<QSlider*>(Name(Option.Control)))
        Slider->setValue(Value);
      else
        findChild<QLineEdit*>(Name(Option.Control))->setText(QString::number(Value));
      return;
    case TOptionKind::Choice:
      findChild<QComboBox*>(Name(Option.Control))->setCurrentIndex(Value);
      return;
    case TOptionKind::SizeSet:
      // Boxes that come on go first, so that no moment leaves every box off.
      for (const bool On : {true, false})
        for (std::size_t Row = 0; Row < Option.Rows.size(); ++Row)
          if (((Value >> Row) & 1) == int(On))
            findChild<QCheckBox*>(BoxName(Option, Option.Rows[Row]))->setChecked(On);
      return;
  }
}

int TFormatPanel::OptionControlValue(const TFormatOption& Option) const {
  switch (Option.Kind) {
    case TOptionKind::Flag:
      return findChild<QCheckBox*>(Name(Option.Control))->isChecked() ? 1 : 0;
    case TOptionKind::Number:
      if (auto* Slider = findChild<QSlider*>(Name(Option.Control))) return Slider->value();
      return GifDelayMsFromText(findChild<QLineEdit*>(Name(Option.Control))->text());
    case TOptionKind::Choice:
      return findChild<QComboBox*>(Name(Option.Control))->currentIndex();
    case TOptionKind::SizeSet: {
      int Bits = 0;
      for (std::size_t Row = 0; Row < Option.Rows.size(); ++Row)
        if (findChild<QCheckBox*>(BoxName(Option, Option.Rows[Row]))->isChecked()) Bits |= 1 << Row;
      return Bits;
    }
  }
  return 0;
}

void TFormatPanel::ApplyProfileFormat(const TProfileFormatInfo& Info) {
  const auto Format = static_cast<TImageFormat>(Info.index());
  FApplyingRecord = true;
  // The switches first: turning one on gives its dependent controls their own start values, which
  // the record's then replace.
  for (const bool Dependent : {false, true})
    for (const TFormatOption& Option : FormatOptions(Format))
      if (Option.Needs.empty() != Dependent && OptionApplies(Option, Info))
        SetOptionControl(Option, Option.Field.Get(Info));
  FApplyingRecord = false;
}

std::shared_ptr<TProfileFormatInfo> TFormatPanel::BuildProfileFormatInfo() const {
  TProfileFormatInfo Settings = DefaultFormatSettings(FFormat);
  for (const TFormatOption& Option : FormatOptions(FFormat))
    Option.Field.Set(Settings, OptionControlValue(Option));
  NormalizeFormatSettings(Settings);
  return std::make_shared<TProfileFormatInfo>(Settings);
}

}  // namespace lumora
