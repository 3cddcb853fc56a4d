// The writer parameters of one output image: what each format's writer is told besides the
// pixels. The conversion fills them from the job's format record (ApplySaveParams); the writers
// only read them. Plain data.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace lumora::imaging {

// One icon image the writer makes: a square of Size pixels at Bits per pixel. {0, 0} is the empty
// entry that ends the list.
struct TIcoListEntry {
  std::int32_t Size = 0;
  std::int32_t Bits = 0;
  bool operator==(const TIcoListEntry&) const = default;
};
inline constexpr int kIcoListSize = 16;

// GIF frame disposal "restore to previous".
inline constexpr std::int32_t kGifRestoreToPrevious = 3;

// DpiX and DpiY: the output states no resolution at all.
inline constexpr std::int32_t kNoResolution = -1;

struct TIOParamsVals {
  // Dots per inch to state: 0 when the job sets none, so the writer keeps the picture's own;
  // kNoResolution when the output is to state none.
  std::int32_t DpiX = 0;
  std::int32_t DpiY = 0;
  // The colour depth the writer stores.
  std::int32_t BitsPerSample = 8;
  std::int32_t SamplesPerPixel = 3;

  std::int32_t JPEG_Quality = 80;
  std::int32_t JPEG_Smooth = 0;
  bool JPEG_OptimalHuffman = false;
  bool JPEG_Progressive = false;

  std::int32_t BMP_Compression = 0;  // 0 uncompressed, 1 run-length

  bool PNG_Interlaced = false;
  std::int32_t PNG_Compression = 6;  // zlib level 0..9
  std::int32_t PNG_Filter = 0;

  std::int32_t PDF_PaperWidth = 595;  // points
  std::int32_t PDF_PaperHeight = 842;
  std::int32_t PDF_Compression = 0;
  QString PDF_Title;
  QString PDF_Author;
  QString PDF_Subject;
  QString PDF_Keywords;
  QString PDF_Creator;
  QString PDF_Producer;

  bool TGA_Compressed = false;

  std::int32_t TIFF_Compression = 0;     // 0 none ... 9 ZIP, 10 Deflate
  std::int32_t TIFF_JPEGQuality = 80;    // used with compression 7
  std::int32_t TIFF_ZIPCompression = 1;  // used with compression 9: 0 fastest, 1 normal, 2 max

  std::int32_t GIF_Action = 0;     // frame disposal method
  std::int32_t GIF_DelayTime = 0;  // hundredths of a second
  bool GIF_Interlaced = false;

  std::int32_t PCX_Compression = 1;  // 0 none, 1 run-length

  // Ended by the first empty entry.
  std::array<TIcoListEntry, kIcoListSize> ICO_Sizes{};

  // What the writer does with the source's metadata (JPEG and TIFF); everything else it keeps.
  bool ClearIptc = false;
  // Resets EXIF and empties the TIFF document name, image description and XMP packet.
  bool ResetExif = false;
  bool UpdateExifThumbnail = false;
};

}  // namespace lumora::imaging
