// The command line of lumora-cli: every option parsed and checked, and the settings the main
// window would hand to a conversion for the same choices.
#pragma once

#include "base/records.h"
#include "cli/cli_format_options.h"
#include "cli/cli_values.h"
#include "engine/conversion_session.h"
#include "engine/run_observer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace lumora::cli {

struct TCliOptions {
  // Output and run
  QString Output;  // empty: the current folder
  bool SameFolder = false;
  TImageFormat Format = ifJpg;
  std::optional<QString> Pattern;
  bool Counter = false;
  std::optional<QString> OneDocument;
  TSameNameAnswer OnExists = TSameNameAnswer::snRename;
  bool OversizeContinue = true;
  bool MissingSkip = true;
  bool Recursive = false;
  std::optional<QString> Profile;
  std::optional<QString> SaveProfile;
  bool ListProfiles = false;
  int Jobs = 0;  // 0: one per core
  bool DryRun = false;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
  QStringList Inputs;  // as given; "-" reads paths from standard input

  // Format options, resolved against Format when the command line has been read.
  TFormatValues FormatValues;

  // Resize
  bool ResizeBySize = false;
  bool ResizeByPercent = false;
  double ResizeWidth = 0;
  double ResizeHeight = 0;
  int ResizeUnit = 0;
  int Percent = 100;
  int Rule = 0;
  int Dpi = 300;
  int Policy = 0;
  int Filter = 1;
  bool Switch = false;
  TColor Background = 0x00FFFFFF;

  // Crop, border, correction, rotation
  std::optional<TCropAutoInfo> CropAuto;
  std::optional<TCropManualInfo> CropManual;
  bool BorderOn = false;
  int BorderMethod = 0;
  int BorderWidths[4] = {0, 0, 0, 0};  // left, right, top, bottom
  TColor BorderColor = 0;
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  std::optional<int> Blur;
  std::optional<int> Sharpen;
  bool Grayscale = false;
  float Rotate = 0;

  // Watermarks: the records as the panels would fill them; on when Text / ImageFile is given.
  bool TextOn = false;
  TTextWatermarkInfo Text;
  bool ImageOn = false;
  TImageWatermarkInfo Image;

  // Settings that came from --profile, so that a later option can take their place.
  std::optional<TImageFormat> ProfileFormat;
  bool OneDocumentFromProfile = false;
  bool NameFromProfile = false;
  bool ResizeFromProfile = false;
  bool BlurSharpenFromProfile = false;
  // A profile holds brightness and saturation unscaled; its job scales them as mini mode does.
  bool BrightnessFromProfile = false;
  bool SaturationFromProfile = false;
};

// Reads the profile a --profile value names. Returns the error, if any.
using TProfileLoader = std::function<std::optional<TUsageError>(const QString&, TProfile&)>;

// Parses the arguments (without the program name). Returns the usage error, if any.
// --profile applies the profile where it stands: options after it override it.
std::optional<TUsageError> ParseCommandLine(const QStringList& Args, TCliOptions& Options,
                                            const TProfileLoader& LoadProfile = {});

// The format's settings record from the options (valid once ParseCommandLine succeeded).
TProfileFormatInfo FormatSettingsOf(const TCliOptions& Options);

// What the main window would hand to a conversion from the same settings, for these sources
// (absolute paths) and this destination (absolute, used also with --same-folder).
TConversionSettings BuildSettings(const TCliOptions& Options, const QStringList& Sources,
                                  const QString& DesFolder);

// The --help text: every option with its default.
QString HelpText();

}  // namespace lumora::cli
