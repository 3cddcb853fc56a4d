/*
 * Opens libtiff on a device handle the caller owns, collecting each handle's errors into its own
 * Messages buffer and silencing the process-wide handlers once. openClient registers the
 * per-handle handlers on the caller's options before calling TIFFClientOpenExt. It supplies a
 * close callback that does nothing and a map callback that always declines, so libtiff reads
 * through the caller's procs.
 */
#include "imaging/io/tiff_io.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace lumora::imaging::tiffio {
namespace {

int closeProc(thandle_t) {
  return 0;  // the device belongs to the caller
}

int mapProc(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<Messages*>(user);
  // Only the first error is kept: once the buffer is non-empty, later errors are ignored.
  // vsnprintf truncates long text to 255 characters plus the terminator.
  if (m->message[0] == 0) std::vsnprintf(m->message, sizeof m->message, format, args);
  return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// Messages libtiff emits without a file handle would otherwise go to stderr.
void muteGlobalHandlers() {
  static std::once_flag once;
  // call_once keeps concurrent first openers from racing on the global handlers.
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace

TIFF* openClient(TIFFOpenOptions* opts, const char* mode, thandle_t handle, Messages* messages,
                 TIFFReadWriteProc readProc, TIFFReadWriteProc writeProc, TIFFSeekProc seekProc,
                 TIFFSizeProc sizeProc) {
  muteGlobalHandlers();
  // These are set before the open call so that errors raised while opening also reach `messages`.
  TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, messages);
  return TIFFClientOpenExt("tiff", mode, handle, readProc, writeProc, seekProc, closeProc, sizeProc,
                           mapProc, unmapProc, opts);
}

}  // namespace lumora::imaging::tiffio
