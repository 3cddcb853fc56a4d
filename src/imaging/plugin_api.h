/* The C interface between the image library and an optional format module loaded at run time.
 * A module exports `lumoraImageModule`, returning a pointer to a static LumoraImageModuleV1.
 * Everything crossing the boundary is plain C: no exception, no C++ object, and memory the
 * module allocates is given back through its own freePixels. */
#ifndef LUMORA_IMAGING_PLUGIN_API_H
#define LUMORA_IMAGING_PLUGIN_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LUMORA_IMAGE_MODULE_ABI 1

/* Error kinds, in the library's order. */
enum LumoraModuleStatus {
  LUMORA_MODULE_OK = 0,
  LUMORA_MODULE_CANNOT_OPEN = 1,
  LUMORA_MODULE_CORRUPT = 2,
  LUMORA_MODULE_UNSUPPORTED = 3,
  LUMORA_MODULE_TOO_LARGE = 4,
  LUMORA_MODULE_ABORTED = 5
};

typedef struct LumoraModuleInfo {
  int32_t width;
  int32_t height;
  int32_t bitsPerSample;
  int32_t samplesPerPixel;
  int32_t pageCount;
  double dpiX;
  double dpiY;
  char error[256];
} LumoraModuleInfo;

typedef struct LumoraModuleImage {
  LumoraModuleInfo info;
  int32_t hasAlpha;
  uint8_t* rgba; /* width * height * 4 bytes, R G B A, rows top to bottom */
} LumoraModuleImage;

typedef struct LumoraImageModuleV1 {
  int32_t abiVersion; /* LUMORA_IMAGE_MODULE_ABI */
  /* Lower-case extensions without the dot, ending with a null pointer. */
  const char* const* extensions;
  /* Header only. */
  int (*info)(const uint8_t* data, size_t size, const char* extension, LumoraModuleInfo* out);
  /* Decodes one page; refuses images of more than pixelLimit pixels. */
  int (*read)(const uint8_t* data, size_t size, const char* extension, int32_t page,
              int64_t pixelLimit, LumoraModuleImage* out);
  void (*freePixels)(LumoraModuleImage* image);
} LumoraImageModuleV1;

typedef const LumoraImageModuleV1* (*LumoraImageModuleEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
