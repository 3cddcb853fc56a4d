// The optional format module: reads the rarer input formats through GraphicsMagick. Only coders
// that decode inside the process are offered; formats that GraphicsMagick hands to external
// programs (PostScript-based ones, video) are left out.
#include "imaging/plugin_api.h"

#include <magick/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Extension -> GraphicsMagick coder name.
struct Coder {
  const char* extension;
  const char* magick;
};
// A candidate is advertised in available only when GraphicsMagick reports a decoder for it, but
// coderFor searches this whole table, so a listed extension without a decoder still reaches
// PingBlob and fails there.
constexpr Coder kCandidates[] = {
    {"dcm", "DCM"},   {"dpx", "DPX"},   {"fits", "FITS"}, {"fpx", "FPX"},   {"hdf", "HDF"},
    {"mat", "MAT"},   {"miff", "MIFF"}, {"mtv", "MTV"},   {"palm", "PALM"}, {"pict", "PICT"},
    {"pix", "PIX"},   {"pwp", "PWP"},   {"rla", "RLA"},   {"sgi", "SGI"},   {"sun", "SUN"},
    {"viff", "VIFF"}, {"xcf", "XCF"},   {"wmf", "WMF"},   {"ttf", "TTF"},
};

// The once_flag makes every entry point able to call initialize() first: the library is set up and
// available is complete, whichever function the host calls first and from whichever thread.
std::once_flag initOnce;
// Never changed after call_once, so the pointer returned by data() stays valid for the published
// module table.
std::vector<const char*> available;  // filled once, null-terminated

void initialize() {
  std::call_once(initOnce, [] {
    // The host program owns its signals (Ctrl+C cancels a command-line run).
    ExceptionInfo initError;
    // Initialisation problems land in initError and are discarded; they are not reported to the
    // host.
    GetExceptionInfo(&initError);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &initError);
    DestroyExceptionInfo(&initError);
    // Our own workers run images in parallel; one thread per decode avoids oversubscription.
    SetMagickResourceLimit(ThreadsResource, 1);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    for (const Coder& c : kCandidates) {
      // Coders that exist but can only write have no decoder and are left out of the list.
      const MagickInfo* info = GetMagickInfo(c.magick, &exception);
      if (info && info->decoder) available.push_back(c.extension);
    }
    DestroyExceptionInfo(&exception);
    // The terminating null pointer satisfies the extensions contract of LumoraImageModuleV1.
    available.push_back(nullptr);
  });
}

// Returns null both for a null extension and for one not in kCandidates; callers turn that into
// LUMORA_MODULE_UNSUPPORTED.
const char* coderFor(const char* extension) {
  for (const Coder& c : kCandidates)
    if (extension && std::strcmp(c.extension, extension) == 0) return c.magick;
  return nullptr;
}

void setError(LumoraModuleInfo* out, const char* text) {
  // snprintf truncates to 255 characters plus the terminator; a null text becomes "unknown error".
  std::snprintf(out->error, sizeof out->error, "%s", text ? text : "unknown error");
}

int refuse(LumoraModuleInfo* out, int status, const char* text) {
  setError(out, text);
  return status;
}

// Resource-limit severities give TOO_LARGE and missing-delegate severities give UNSUPPORTED; every
// other severity, warnings included, counts as CORRUPT.
int statusOf(const ExceptionInfo& exception) {
  if (exception.severity == ResourceLimitError || exception.severity == ResourceLimitFatalError)
    return LUMORA_MODULE_TOO_LARGE;
  if (exception.severity == MissingDelegateError || exception.severity == MissingDelegateFatalError)
    return LUMORA_MODULE_UNSUPPORTED;
  return LUMORA_MODULE_CORRUPT;
}

// Owns what one call creates, whatever path it leaves by.
struct Session {
  ImageInfo* info = nullptr;
  Image* image = nullptr;
  ExceptionInfo exception;
  Session() {
    GetExceptionInfo(&exception);
    info = CloneImageInfo(nullptr);
  }
  // The image list is destroyed before the ImageInfo and the exception. Copying is deleted because
  // two copies would destroy the same objects twice.
  ~Session() {
    if (image) DestroyImageList(image);
    if (info) DestroyImageInfo(info);
    DestroyExceptionInfo(&exception);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// When GraphicsMagick raised nothing, the message is generic and the caller's fallback status is
// returned; for example, PingBlob returning null silently gives CORRUPT with "the file could not
// be read".
int fail(LumoraModuleInfo* out, const Session& s, int fallback) {
  const bool raised = s.exception.severity != UndefinedException;
  setError(out, raised && s.exception.reason ? s.exception.reason : "the file could not be read");
  return raised ? statusOf(s.exception) : fallback;
}

void describe(const Image* image, LumoraModuleInfo* out) {
  ExceptionInfo ignored;
  GetExceptionInfo(&ignored);
  out->width = static_cast<int32_t>(image->columns);
  out->height = static_cast<int32_t>(image->rows);
  out->bitsPerSample = static_cast<int32_t>(image->depth);
  const bool grey = image->colorspace == GRAYColorspace || IsGrayImage(image, &ignored);
  DestroyExceptionInfo(&ignored);
  // A colour-mapped image stores one index per pixel.
  const bool mapped = image->storage_class == PseudoClass;
  // For example, an RGB image with matte gives 3 + 1 = 4, and a palette image with matte gives 1 +
  // 1 = 2.
  out->samplesPerPixel = (grey || mapped ? 1 : 3) + (image->matte ? 1 : 0);
  double dpiX = image->x_resolution, dpiY = image->y_resolution;
  // Per-centimetre values are converted to inches, so 118.11 becomes about 300; undefined units
  // report 0 for both axes.
  if (image->units == PixelsPerCentimeterResolution) dpiX *= 2.54, dpiY *= 2.54;
  if (image->units == UndefinedResolution) dpiX = dpiY = 0;
  out->dpiX = dpiX;
  out->dpiY = dpiY;
  // The length of the image list passed in, so its meaning depends on which frames the caller
  // asked GraphicsMagick for.
  out->pageCount = static_cast<int32_t>(GetImageListLength(image));
}

int moduleInfo(const uint8_t* data, size_t size, const char* extension, LumoraModuleInfo* out) {
  initialize();
  *out = LumoraModuleInfo{};
  const char* magick = coderFor(extension);
  if (!magick) return refuse(out, LUMORA_MODULE_UNSUPPORTED, "no coder for this extension");
  Session s;
  // Naming the coder forces it instead of letting GraphicsMagick guess the format from the bytes.
  std::snprintf(s.info->magick, sizeof s.info->magick, "%s", magick);
  s.image = PingBlob(s.info, data, size, &s.exception);
  if (!s.image) return fail(out, s, LUMORA_MODULE_CORRUPT);
  describe(s.image, out);
  return LUMORA_MODULE_OK;
}

int moduleRead(const uint8_t* data, size_t size, const char* extension, int32_t page,
               int64_t pixelLimit, LumoraModuleImage* out) {
  initialize();
  *out = LumoraModuleImage{};
  const char* magick = coderFor(extension);
  if (!magick) return refuse(&out->info, LUMORA_MODULE_UNSUPPORTED, "no coder for this extension");
  if (page < 0) return refuse(&out->info, LUMORA_MODULE_CORRUPT, "no such page");
  Session s;
  std::snprintf(s.info->magick, sizeof s.info->magick, "%s", magick);
  // Size first, from the header, so that no huge raster is ever allocated.
  s.info->subimage = static_cast<unsigned long>(page);
  s.info->subrange = 1;
  s.image = PingBlob(s.info, data, size, &s.exception);
  if (!s.image) return fail(&out->info, s, LUMORA_MODULE_CORRUPT);
  const int64_t pixels = int64_t(s.image->columns) * int64_t(s.image->rows);
  // Zero size is checked before the limit, so an empty image reports CORRUPT rather than passing a
  // product of 0.
  if (s.image->columns == 0 || s.image->rows == 0)
    return refuse(&out->info, LUMORA_MODULE_CORRUPT, "the image has no pixels");
  if (pixels > pixelLimit)
    return refuse(&out->info, LUMORA_MODULE_TOO_LARGE, "the image exceeds the pixel limit");
  // The header-only image is freed before s.image is reused, since Session frees only the last
  // pointer it holds.
  DestroyImageList(s.image);
  s.image = BlobToImage(s.info, data, size, &s.exception);
  if (!s.image) return fail(&out->info, s, LUMORA_MODULE_CORRUPT);
  // Checked again because the decoded frame can differ from what the ping reported.
  if (int64_t(s.image->columns) * int64_t(s.image->rows) > pixelLimit)
    return refuse(&out->info, LUMORA_MODULE_TOO_LARGE, "the image exceeds the pixel limit");
  describe(s.image, &out->info);
  const size_t bytes = size_t(s.image->columns) * size_t(s.image->rows) * 4;
  // Must be released through moduleFree, which uses the matching free.
  auto* rgba = static_cast<uint8_t*>(std::malloc(bytes));
  if (!rgba) return refuse(&out->info, LUMORA_MODULE_TOO_LARGE, "out of memory");
  if (!DispatchImage(s.image, 0, 0, s.image->columns, s.image->rows, "RGBA", CharPixel, rgba,
                     &s.exception)) {
    std::free(rgba);
    return fail(&out->info, s, LUMORA_MODULE_CORRUPT);
  }
  // Without a matte channel GraphicsMagick reports opacity 0 as alpha 255 already; keep it exact.
  out->hasAlpha = s.image->matte ? 1 : 0;
  // Every fourth byte from index 3 is the alpha of one pixel.
  if (!out->hasAlpha)
    for (size_t i = 3; i < bytes; i += 4)
      rgba[i] = 255;
  out->rgba = rgba;
  return LUMORA_MODULE_OK;
}

void moduleFree(LumoraModuleImage* image) {
  if (!image) return;
  std::free(image->rgba);
  // Nulled, so a second call frees a null pointer and does nothing.
  image->rgba = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LumoraImageModuleV1* lumoraImageModule() {
  // Runs before the static is built, so available.data() points at the finished, null-terminated
  // list.
  initialize();
  static const LumoraImageModuleV1 module{LUMORA_IMAGE_MODULE_ABI, available.data(), moduleInfo,
                                          moduleRead, moduleFree};
  return &module;
}
