// HEIF and AVIF reader on libheif. Each top-level image is a page, the primary image first; the
// thumbnails and the tiles of grid images are not pages. libheif applies the rotation, mirroring
// and cropping of the container itself, so the EXIF orientation is reported but never applied
// again. HDR images are reduced to 8 bits per sample.
//
// libheif parses from memory, so the whole file is read; files above 1 GiB are refused.
#include "imaging/io/formats.h"
#include "imaging/metadata.h"
#include "imaging/pixel_limit.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora::imaging {
namespace {

// open compares the device size against this before reading anything, and only a size strictly
// greater is refused, so a file of exactly 2^30 = 1,073,741,824 bytes is still read.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Each literal is four characters, and QByteArrayView(b, 4) takes only those four, so the
// terminating zero is never part of the comparison.
bool isHeifBrand(QByteArrayView brand) {
  static constexpr const char* brands[] = {"heic", "heix", "hevc", "heim", "heis", "hevm",
                                           "hevs", "mif1", "msf1", "avif", "avis"};
  return std::any_of(std::begin(brands), std::end(brands),
                     [&](const char* b) { return brand == QByteArrayView(b, 4); });
}

// Reads four bytes at the given offset, most significant first, with no bounds check: the caller
// must make sure at + 4 is within the view. For example, the bytes 00 00 00 18 give 24.
quint32 bigEndian32(QByteArrayView bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The file starts with an ftyp box whose major or one of whose compatible brands is HEIF's.
bool probeHeif(QByteArrayView head, const QString&) {
  // An ftyp box holds its size at 0, "ftyp" at 4, the major brand at 8 and a minor version at 12,
  // with the compatible brands from 16 on. Requiring 16 bytes guarantees the major brand and the
  // minor version are there.
  if (head.size() < 16 || head.sliced(4, 4) != QByteArrayView("ftyp")) return false;
  // The declared box size is clamped to the bytes at hand, so the scan never reads past the head.
  // A box of 24 in a 100-byte head checks the brands at 16 and 20 only. A declared size under 20
  // checks no compatible brand at all.
  const qsizetype boxEnd = std::min<qsizetype>(head.size(), bigEndian32(head, 0));
  if (isHeifBrand(head.sliced(8, 4))) return true;
  // The step starts at 16, so the minor version at 12 is never mistaken for a brand.
  for (qsizetype at = 16; at + 4 <= boxEnd; at += 4)
    if (isHeifBrand(head.sliced(at, 4))) return true;
  return false;
}

// An allocation failure or a security-limit subcode counts as too large, and an unsupported file
// type or feature as unsupported. Every other failure is reported as corrupt, with libheif's own
// message after the prefix.
Error heifError(const heif_error& error) {
  ErrorKind kind = ErrorKind::Corrupt;
  if (error.code == heif_error_Memory_allocation_error ||
      error.subcode == heif_suberror_Security_limit_exceeded)
    kind = ErrorKind::TooLarge;
  else if (error.code == heif_error_Unsupported_filetype ||
           error.code == heif_error_Unsupported_feature)
    kind = ErrorKind::Unsupported;
  return makeError(kind, QStringLiteral("HEIF: %1").arg(QString::fromUtf8(error.message)));
}

void initLibrary() {
  // Reference counted by libheif; held for the life of the program.
  static std::once_flag once;
  // call_once keeps heif_init to a single call even when decoders on several threads open files at
  // the same moment.
  std::call_once(once, [] { heif_init(nullptr); });
}

// These deleters let unique_ptr release each libheif object with its matching free or release
// function.
struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// Every public call opens and parses the file again, and each entry point below builds a fresh
// decoder. options_ is held by reference, so the ReadOptions must outlive the decoder.
class HeifDecoder {
 public:
  HeifDecoder(QIODevice& device, const ReadOptions& options) : device_(device), options_(options) {}

  Result<ReaderParams> info() {
    // Page 0 is the primary image, so info describes that image.
    if (auto opened = open(0); !opened) return opened.error();
    return params_;
  }

  Result<Image> read(int page) {
    if (auto opened = open(page); !opened) return opened.error();
    // The handle's declared size is checked before decoding, so an oversized image is refused
    // before its pixels are allocated. convert checks again against the size actually decoded.
    if (const auto limit = checkPixelLimit(params_.width, params_.height, options_.pixelLimit))
      return *limit;
    if (options_.aborted()) return aborted();
    std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif_decoding_options_alloc());
    decoding->convert_hdr_to_8bit = 1;
    // Alpha is requested only when the handle has it, and convert expects 4 or 3 bytes per pixel
    // to match.
    const bool alpha = heif_image_handle_has_alpha_channel(handle_.get());
    heif_image* decoded = nullptr;
    const heif_error err = heif_decode_image(
        handle_.get(), &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, decoding.get());
    // The image is wrapped before the error check, so one returned alongside an error is still
    // released.
    std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    if (err.code != heif_error_Ok) return heifError(err);
    if (!image) return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: no image decoded"));
    auto pixels = convert(*image, alpha);
    if (!pixels) return pixels.error();
    options_.report(100);
    return Image{pixels.value(), params_};
  }

 private:
  static Error aborted() { return makeError(ErrorKind::Aborted, QStringLiteral("HEIF: aborted")); }

  Result<bool> open(int page) {
    initLibrary();
    const qint64 size = device_.size();
    if (size > kMaxFileBytes)
      return makeError(ErrorKind::TooLarge, QStringLiteral("HEIF: the file is larger than 1 GiB"));
    // The device may be positioned anywhere, and the whole file, size() bytes from the start, must
    // be read.
    device_.seek(0);
    data_ = device_.read(size);
    // A short read means a truncated or unreadable device, not a malformed file.
    if (data_.size() != size)
      return makeError(ErrorKind::CannotOpen, QStringLiteral("HEIF: cannot read the file"));
    context_.reset(heif_context_alloc());
    if (!context_) return makeError(ErrorKind::TooLarge, QStringLiteral("HEIF: out of memory"));
    // Files are read in parallel already: no extra threads for the tiles of one image.
    heif_context_set_max_decoding_threads(context_.get(), 0);
    heif_error err = heif_context_read_from_memory_without_copy(context_.get(), data_.constData(),
                                                                size_t(data_.size()), nullptr);
    if (err.code != heif_error_Ok) return heifError(err);

    const int count = heif_context_get_number_of_top_level_images(context_.get());
    if (count <= 0)
      return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: the file holds no image"));
    heif_item_id primary = 0;
    err = heif_context_get_primary_image_ID(context_.get(), &primary);
    if (err.code != heif_error_Ok) return heifError(err);
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed =
        heif_context_get_list_of_top_level_image_IDs(context_.get(), ids.data(), count);
    // The list may be shorter than the count, and the clamp keeps it within 0..count. For example,
    // with ids {5, 7, 9} and primary 9, the rotation gives {9, 5, 7}. A primary that is missing
    // from the list is put in front, which makes pageCount one larger.
    ids.resize(size_t(std::clamp(listed, 0, count)));
    // The primary image is page 0 wherever it is stored; the others follow in file order.
    if (auto it = std::find(ids.begin(), ids.end(), primary); it != ids.end())
      std::rotate(ids.begin(), it, it + 1);
    else
      ids.insert(ids.begin(), primary);
    // A negative page turns into a huge size_t, so it fails this check as well.
    if (size_t(page) >= ids.size())
      return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: no page %1").arg(page));

    heif_image_handle* handle = nullptr;
    err = heif_context_get_image_handle(context_.get(), ids[size_t(page)], &handle);
    // The handle is taken over before the error check, so it is released on either path.
    handle_.reset(handle);
    if (err.code != heif_error_Ok) return heifError(err);
    if (!handle_) return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: no image handle"));

    ReaderParams& p = params_;
    p.format = FileFormat::Heif;
    p.width = heif_image_handle_get_width(handle_.get());
    p.height = heif_image_handle_get_height(handle_.get());
    if (p.width <= 0 || p.height <= 0)
      return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: the image has no pixels"));
    // A negative luma depth from libheif is reported as 0.
    p.bitsPerSample = std::max(heif_image_handle_get_luma_bits_per_pixel(handle_.get()), 0);
    p.samplesPerPixel = heif_image_handle_has_alpha_channel(handle_.get()) ? 4 : 3;
    p.pageCount = int(ids.size());
    // Metadata is read after the size and depth are set, and only from the chosen handle.
    readMetadata();
    return true;
  }

  QByteArray metadataBlock(heif_item_id id) const {
    const size_t size = heif_image_handle_get_metadata_size(handle_.get(), id);
    // No block can be larger than the whole file, so a bigger claimed size is dropped before
    // anything is allocated. A block that is empty or fails to read gives an empty array.
    if (size == 0 || size > size_t(data_.size())) return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle_.get(), id, block.data()).code != heif_error_Ok)
      return {};
    return block;
  }

  void readMetadata() {
    heif_image_handle* h = handle_.get();
    const int n = heif_image_handle_get_number_of_metadata_blocks(h, nullptr);
    if (n <= 0) return;
    std::vector<heif_item_id> ids(static_cast<size_t>(n));
    const int listed = heif_image_handle_get_list_of_metadata_block_IDs(h, nullptr, ids.data(), n);
    ids.resize(size_t(std::clamp(listed, 0, n)));
    for (heif_item_id id : ids) {
      const QByteArrayView type(heif_image_handle_get_metadata_type(h, id));
      const QByteArrayView contentType(heif_image_handle_get_metadata_content_type(h, id));
      // Only the first Exif block that parses is kept, and likewise only the first XMP block.
      if (type == QByteArrayView("Exif") && params_.exifBlock.isEmpty()) {
        // The block starts with the offset of the TIFF header after these four bytes.
        const QByteArray block = metadataBlock(id);
        if (block.size() < 4) continue;
        const quint32 offset = bigEndian32(block, 0);
        // Here block.size() - 4 cannot be negative, because blocks under 4 bytes were skipped. For
        // example, a 20-byte block with offset 6 passes (6 <= 16), and the TIFF data starts at
        // byte 10.
        if (offset > quint32(block.size() - 4)) continue;
        QByteArray tiff = block.mid(4 + qsizetype(offset));
        // Some writers put the JPEG-style "Exif\0\0" prefix before the TIFF header, and it is
        // removed.
        if (tiff.startsWith(QByteArrayView("Exif\0\0", 6))) tiff.remove(0, 6);
        const ExifSummary summary = parseExif(tiff);
        // A block that does not parse is skipped, so a later Exif block can still be used.
        if (!summary.valid) continue;
        params_.exifBlock = tiff;
        params_.exif = summary.fields;
        params_.orientation = summary.orientation;
        params_.dpiX = resolutionToDpi(summary.xResolution, summary.resolutionUnit);
        params_.dpiY = resolutionToDpi(summary.yResolution, summary.resolutionUnit);
      } else if (type == QByteArrayView("mime") &&
                 contentType == QByteArrayView("application/rdf+xml") &&
                 params_.xmpBlock.isEmpty()) {
        params_.xmpBlock = metadataBlock(id);
      }
    }
  }

  // Accepts only 8-bit interleaved samples whose stride covers a whole row. For example, a
  // 100-pixel RGB row needs a stride of at least 300 bytes.
  Result<QImage> convert(const heif_image& decoded, bool alpha) {
    const int w = heif_image_get_width(&decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(&decoded, heif_channel_interleaved);
    if (const auto limit = checkPixelLimit(w, h, options_.pixelLimit)) return *limit;
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(&decoded, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    if (!plane || stride < qint64(w) * channels ||
        heif_image_get_bits_per_pixel(&decoded, heif_channel_interleaved) != channels * 8)
      return makeError(ErrorKind::Unsupported,
                       QStringLiteral("HEIF: unexpected pixel layout from the decoder"));
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
      return makeError(ErrorKind::TooLarge,
                       QStringLiteral("HEIF: cannot allocate %1 x %2 pixels").arg(w).arg(h));
    for (int y = 0; y < h; ++y) {
      // Abort is checked once per row, so a cancelled read stops within one row.
      if (options_.aborted()) return aborted();
      // The offset is computed in size_t, so height times stride cannot overflow int.
      const uint8_t* in = plane + size_t(y) * size_t(stride);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x, in += channels)
        out[x] = qRgba(in[0], in[1], in[2], alpha ? in[3] : 0xFF);
    }
    // The reported size becomes that of the decoded pixels, which may differ from the handle's.
    params_.width = w;
    params_.height = h;
    return image;
  }

  QIODevice& device_;
  const ReadOptions& options_;
  QByteArray data_;  // libheif reads from it without a copy
  std::unique_ptr<heif_context, ContextDeleter> context_;
  std::unique_ptr<heif_image_handle, HandleDeleter> handle_;
  ReaderParams params_;
};

Result<ReaderParams> heifInfo(QIODevice& device) {
  // Exceptions are turned into errors here, so none of them leaves the reader.
  try {
    // info needs no progress or abort handling, so default options are enough.
    const ReadOptions options;
    HeifDecoder decoder(device, options);
    return decoder.info();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("HEIF: out of memory"));
  } catch (...) {
    return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: the decoder failed"));
  }
}

Result<Image> heifRead(QIODevice& device, int page, const ReadOptions& options) {
  try {
    HeifDecoder decoder(device, options);
    return decoder.read(page);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("HEIF: out of memory"));
  } catch (...) {
    return makeError(ErrorKind::Corrupt, QStringLiteral("HEIF: the decoder failed"));
  }
}

}  // namespace

const FormatEntry& heifFormat() {
  // The entry is built once, on the first call, and the same object is returned to every caller.
  static const FormatEntry entry{
      .format = FileFormat::Heif,
      .extensions = {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif"),
                     QStringLiteral("hif")},
      .probe = probeHeif,
      .info = heifInfo,
      .read = heifRead,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = true,
  };
  return entry;
}

}  // namespace lumora::imaging
