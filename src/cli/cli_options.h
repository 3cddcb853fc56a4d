// The command line of lumora-cli: every option parsed and checked, and the job the main window
// would build from the same settings.
#pragma once

#include "base/records.h"
#include "engine/run_observer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace lumora::cli {

// A usage error: the option it concerns and what is wrong (exit status 2).
struct TUsageError {
  QString Option;
  QString Message;
  int Exit = 2;  // 1 for a missing profile library or store
  QString Text() const {
    return Option.isEmpty() ? Message : Option + QStringLiteral(": ") + Message;
  }
};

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

  // Format options
  int Quality = 80;
  int Smooth = 0;
  bool Progressive = false;
  bool Optimize = false;
  bool StripExif = false;
  bool StripIptc = false;
  std::optional<int> Depth;
  std::optional<QString> Compression;
  int PngFilter = 0;
  bool Interlaced = false;
  int ZipLevel = 0;
  int PageSize = 4;  // row of the page-size table, A4
  int DelayMs = 100;
  std::uint8_t IcoSizes = 0;  // 0: auto
  bool Ico256 = false;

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

  int PcxCompression = 1;  // not an option; a profile may hold 0

  // Settings that came from --profile, so that a later option can take their place: a format
  // given after the profile drops the profile's options of its own format.
  std::optional<TImageFormat> ProfileFormat;
  bool DepthFromProfile = false;
  bool CompressionFromProfile = false;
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

// The index of --compression in the format's list; -1 when not given.
int CompressionIndex(const TCliOptions& Options);

// The job records the main window builds from the same settings, for these sources (absolute
// paths) and this destination (absolute, used also with --same-folder). DesFiles and the
// watermark texts are left for the caller.
TConvertInfo BuildJob(const TCliOptions& Options, const QStringList& Sources,
                      const QString& DesFolder);

// The --help text: every option with its default.
QString HelpText();

}  // namespace lumora::cli
