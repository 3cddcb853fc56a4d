// libtiff over the caller's device: what the TIFF reader and writer share. Each side brings its
// own read, write, seek and size callbacks; opening, the messages and the rest are here.
#pragma once

#include <tiffio.h>

namespace lumora::imaging::tiffio {

// Where libtiff's messages for one handle go instead of stderr: the first error only, since
// later ones are mostly its consequences. Warnings are dropped.
struct Messages {
  char message[256] = {};
};

// Opens `handle` with the given callbacks and `opts` (the caller allocates and frees them), the
// messages going to `messages`. Null when libtiff refuses.
TIFF* openClient(TIFFOpenOptions* opts, const char* mode, thandle_t handle, Messages* messages,
                 TIFFReadWriteProc readProc, TIFFReadWriteProc writeProc, TIFFSeekProc seekProc,
                 TIFFSizeProc sizeProc);

}  // namespace lumora::imaging::tiffio
