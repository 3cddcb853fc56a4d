// GIF89a writer on giflib, for still images and for animations written frame by frame.
//
// Every frame gets its own palette: an indexed or grey picture keeps its colours exactly, any
// other is reduced to 256 colours with an ordered dither. A picture with alpha keeps its
// transparency as one palette index (pixels with alpha below 128), the rest sharing 255 colours.
// The first frame's palette is the global colour table; later frames carry a local table unless
// theirs is the same.
//
// Frames are encoded as they arrive and nothing of them is kept, so an animation of any length
// needs the memory of one frame. The logical screen is the first frame's size; a larger later
// frame grows it when the document is finished, by rewriting the size in the header.
#include "imaging/io/gif_writer.h"

#include "imaging/io/byte_sink.h"
#include "imaging/ops/quantize.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr int kMaxSide = 0xFFFF;
constexpr int kOpaqueFrom = 128;  // alpha at or above this shows; below, the pixel is transparent
constexpr int kMaxDelay = 0xFFFF;

Error gifError(ErrorKind kind, const QString& what) {
  return makeError(kind, QStringLiteral("GIF: %1").arg(what));
}

// One frame ready for the encoder: an index per pixel and a table whose size is a power of two.
struct GifFrame {
  QImage indices;  // Format_Indexed8; its own colour table is not used
  std::vector<GifColorType> table;
  int transparent = -1;
};

void setTable(GifFrame& frame, const QVector<QRgb>& colours) {
  int size = 2;
  while (size < colours.size())
    size *= 2;
  frame.table.assign(size_t(size), GifColorType{0, 0, 0});
  for (qsizetype i = 0; i < colours.size(); ++i)
    frame.table[size_t(i)] =
        GifColorType{GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                     GifByteType(qBlue(colours[i]))};
}

// Indexed and grey pictures: their own table, exactly. Entries with alpha below the threshold
// all become the first such entry, the frame's transparent index.
GifFrame indexedFrame(const QImage& picture) {
  IndexedView view = indexedView(picture.format() == QImage::Format_Mono ||
                                         picture.format() == QImage::Format_MonoLSB
                                     ? picture.convertToFormat(QImage::Format_Indexed8)
                                     : picture);
  // Pixels are bytes: entries past 255 can never be used.
  if (view.table.size() > 256) view.table.resize(256);
  GifFrame frame;
  frame.indices = view.image;
  std::array<bool, 256> hidden{};
  for (qsizetype i = 0; i < view.table.size(); ++i) {
    hidden[size_t(i)] = qAlpha(view.table[i]) < kOpaqueFrom;
    if (hidden[size_t(i)] && frame.transparent < 0) frame.transparent = int(i);
  }
  if (frame.transparent >= 0) {
    const int w = frame.indices.width();
    for (int y = 0; y < frame.indices.height(); ++y) {
      const uchar* in = frame.indices.constScanLine(y);
      if (std::none_of(in, in + w, [&](uchar i) { return hidden[i] && i != frame.transparent; }))
        continue;
      uchar* out = frame.indices.scanLine(y);  // detaches from the caller's picture once
      for (int x = 0; x < w; ++x)
        if (hidden[out[x]]) out[x] = uchar(frame.transparent);
    }
  }
  setTable(frame, view.table);
  return frame;
}

// Colour pictures: reduced to 256 colours, or to 255 and a transparent index when any pixel is
// transparent. Transparent pixels take the colour of an opaque neighbour before the reduction, so
// whatever colour they hide spends no palette entry.
Result<GifFrame> colourFrame(const QImage& picture) {
  const bool alpha = picture.hasAlphaChannel();
  const QImage source =
      picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (source.isNull()) return gifError(ErrorKind::TooLarge, QStringLiteral("out of memory"));
  const int w = source.width(), h = source.height();

  bool transparent = false;
  QRgb fill = qRgb(0, 0, 0);
  for (int y = 0; alpha && y < h && !transparent; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    transparent = std::any_of(row, row + w, [](QRgb c) { return qAlpha(c) < kOpaqueFrom; });
  }
  QImage opaque = source;
  if (transparent) {
    opaque = QImage(w, h, QImage::Format_RGB32);
    if (opaque.isNull()) return gifError(ErrorKind::TooLarge, QStringLiteral("out of memory"));
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      if (const auto* first =
              std::find_if(row, row + w, [](QRgb c) { return qAlpha(c) >= kOpaqueFrom; });
          first != row + w) {
        fill = *first;
        break;
      }
    }
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
      for (int x = 0; x < w; ++x) {
        if (qAlpha(in[x]) >= kOpaqueFrom) fill = in[x];
        out[x] = fill | 0xFF000000u;
      }
    }
  }

  const QImage reduced = reduceColours(opaque, transparent ? 255 : 256);
  if (reduced.isNull())
    return gifError(ErrorKind::TooLarge, QStringLiteral("cannot reduce the colours"));
  GifFrame frame;
  frame.indices = reduced;
  QVector<QRgb> table = reduced.colorTable();
  if (transparent) {
    frame.transparent = int(table.size());
    table.append(qRgb(0, 0, 0));
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      uchar* out = frame.indices.scanLine(y);
      for (int x = 0; x < w; ++x)
        if (qAlpha(in[x]) < kOpaqueFrom) out[x] = uchar(frame.transparent);
    }
  }
  setTable(frame, table);
  return frame;
}

Result<GifFrame> makeFrame(const QImage& picture) {
  if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
    return gifError(ErrorKind::Corrupt, QStringLiteral("nothing to write"));
  if (picture.width() > kMaxSide || picture.height() > kMaxSide)
    return gifError(ErrorKind::TooLarge, QStringLiteral("%1 x %2 pixels exceed %3")
                                             .arg(picture.width())
                                             .arg(picture.height())
                                             .arg(kMaxSide));
  switch (picture.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return indexedFrame(picture);
    default:
      return colourFrame(picture);
  }
}

// A table as giflib takes it; giflib copies the colours.
ColorMapObject colourMap(std::vector<GifColorType>& table) {
  ColorMapObject map{};
  map.ColorCount = int(table.size());
  map.BitsPerPixel = GifBitSize(map.ColorCount);
  map.Colors = table.data();
  return map;
}

bool sameTable(const std::vector<GifColorType>& a, const std::vector<GifColorType>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const GifColorType& p, const GifColorType& q) {
                      return p.Red == q.Red && p.Green == q.Green && p.Blue == q.Blue;
                    });
}

class GifEncoder final : public DocumentSink {
 public:
  GifEncoder(QIODevice& device, bool animated) : device_(device), animated_(animated) {}
  ~GifEncoder() override {
    if (!gif_) return;
    // An unfinished document is dropped by its owner; the trailer need not reach it.
    discarding_ = true;
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  Result<bool> append(const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams*) override {
    if (auto ok = usable(); !ok) return ok;
    const qint64 before = device_.pos();
    try {
      return appendFrame(picture, params);
    } catch (const std::bad_alloc&) {
      // Qt's containers report exhaustion by throwing; no exception leaves the library.
      const Error error = gifError(ErrorKind::TooLarge, QStringLiteral("out of memory"));
      if (device_.pos() != before) broken_ = error;
      return error;
    }
  }

  Result<bool> finish() override {
    if (auto ok = usable(); !ok) return ok;
    if (!started_) return gifError(ErrorKind::Corrupt, QStringLiteral("no frame was written"));
    finished_ = true;
    if (auto grown = growScreen(); !grown) return grown;
    GifFileType* gif = std::exchange(gif_, nullptr);
    int error = 0;
    const int closed = EGifCloseFile(gif, &error);  // writes the trailer
    if (failed_) return writeFailed();
    if (closed == GIF_ERROR) return libraryError(error);
    return true;
  }

 private:
  Result<bool> appendFrame(const QImage& picture, const TIOParamsVals& params) {
    // Everything that can refuse the picture happens before a byte is written, so a refused
    // frame leaves the document as it was.
    auto frame = makeFrame(picture);
    if (!frame) return frame.error();
    if (!gif_) {
      start_ = device_.pos();
      int error = 0;
      gif_ = EGifOpen(this, output, &error);
      if (!gif_) return gifError(ErrorKind::TooLarge, QStringLiteral("out of memory"));
      EGifSetGifVersion(gif_, true);
    }
    auto written = writeFrame(frame.value(), params);
    if (!written) broken_ = written.error();
    return written;
  }

  static int output(GifFileType* gif, const GifByteType* data, int size) {
    auto* self = static_cast<GifEncoder*>(gif->UserData);
    if (self->discarding_) return size;
    if (self->failed_ || size < 0) return 0;
    if (self->device_.write(reinterpret_cast<const char*>(data), size) != size) {
      self->failed_ = true;
      return 0;
    }
    return size;
  }

  Result<bool> usable() const {
    if (finished_) return gifError(ErrorKind::CannotOpen, QStringLiteral("the file is finished"));
    if (broken_) return *broken_;
    return true;
  }

  Error writeFailed() const {
    return gifError(ErrorKind::CannotOpen,
                    QStringLiteral("cannot write the file: %1").arg(device_.errorString()));
  }

  static Error libraryError(int code) {
    const char* text = GifErrorString(code);
    const QString message = QString::fromUtf8(text ? text : "unknown encoder error");
    switch (code) {
      case E_GIF_ERR_WRITE_FAILED:
      case E_GIF_ERR_DISK_IS_FULL:
      case E_GIF_ERR_CLOSE_FAILED:
        return gifError(ErrorKind::CannotOpen, message);
      case E_GIF_ERR_NOT_ENOUGH_MEM:
        return gifError(ErrorKind::TooLarge, message);
      default:
        return gifError(ErrorKind::Corrupt, message);
    }
  }

  // giflib ignores the result of some of its writes, so the device's own failure is checked
  // after every call as well as the call's status.
  Result<bool> check(int status) const {
    if (failed_) return writeFailed();
    if (status == GIF_ERROR) return libraryError(gif_->Error);
    return true;
  }

  Result<bool> writeFrame(GifFrame& frame, const TIOParamsVals& params) {
    const int w = frame.indices.width(), h = frame.indices.height();
    if (!started_) {
      ColorMapObject global = colourMap(frame.table);
      if (auto ok = check(EGifPutScreenDesc(gif_, w, h, 8, 0, &global)); !ok) return ok;
      globalTable_ = frame.table;
      screenWidth_ = w, screenHeight_ = h;
      started_ = true;
      if (animated_) {
        // Loop forever.
        static const GifByteType kLoop[] = {1, 0, 0};
        if (auto ok = check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE)); !ok)
          return ok;
        if (auto ok = check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0")); !ok) return ok;
        if (auto ok = check(EGifPutExtensionBlock(gif_, 3, kLoop)); !ok) return ok;
        if (auto ok = check(EGifPutExtensionTrailer(gif_)); !ok) return ok;
      }
    }

    GraphicsControlBlock control{};
    // Disposal has three bits; anything else means "not specified".
    control.DisposalMode = params.GIF_Action >= 0 && params.GIF_Action <= 7 ? params.GIF_Action : 0;
    control.DelayTime = std::clamp(params.GIF_DelayTime, 0, kMaxDelay);
    control.TransparentColor = frame.transparent >= 0 ? frame.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (auto ok = check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension));
        !ok)
      return ok;

    ColorMapObject local = colourMap(frame.table);
    const bool global = sameTable(frame.table, globalTable_);
    if (global && gif_->Image.ColorMap) {
      // giflib would drop the previous frame's table without freeing it.
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    if (auto ok = check(
            EGifPutImageDesc(gif_, 0, 0, w, h, params.GIF_Interlaced, global ? nullptr : &local));
        !ok)
      return ok;

    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = params.GIF_Interlaced ? 4 : 1;
    std::vector<GifPixelType> line(static_cast<size_t>(w));  // giflib masks the line in place
    for (int pass = 0; pass < passes; ++pass) {
      const int step = params.GIF_Interlaced ? kStep[pass] : 1;
      for (int y = params.GIF_Interlaced ? kStart[pass] : 0; y < h; y += step) {
        std::copy_n(frame.indices.constScanLine(y), w, line.begin());
        if (auto ok = check(EGifPutLine(gif_, line.data(), w)); !ok) return ok;
      }
    }
    largestWidth_ = std::max(largestWidth_, w);
    largestHeight_ = std::max(largestHeight_, h);
    return true;
  }

  // The screen must hold every frame: a larger later frame widens or heightens it.
  Result<bool> growScreen() {
    if (largestWidth_ <= screenWidth_ && largestHeight_ <= screenHeight_) return true;
    ByteSink size;
    size.u16(quint32(largestWidth_));
    size.u16(quint32(largestHeight_));
    const qint64 end = device_.pos();
    if (!device_.seek(start_ + 6) || device_.write(size.bytes) != size.bytes.size() ||
        !device_.seek(end)) {
      broken_ = writeFailed();
      return *broken_;
    }
    screenWidth_ = largestWidth_, screenHeight_ = largestHeight_;
    return true;
  }

  QIODevice& device_;
  const bool animated_;
  GifFileType* gif_ = nullptr;
  qint64 start_ = 0;
  bool started_ = false;  // the header and the global table are written
  bool finished_ = false;
  bool failed_ = false;  // the device refused bytes
  bool discarding_ = false;
  std::optional<Error> broken_;  // a frame failed half-written: the file cannot be finished
  std::vector<GifColorType> globalTable_;
  int screenWidth_ = 0, screenHeight_ = 0;
  int largestWidth_ = 0, largestHeight_ = 0;
};

}  // namespace

Result<bool> gifWrite(QIODevice& device, const QImage& picture, const TIOParamsVals& params,
                      const ReaderParams* source) {
  GifEncoder encoder(device, false);
  if (auto appended = encoder.append(picture, params, source); !appended) return appended;
  return encoder.finish();
}

std::unique_ptr<DocumentSink> openGifDocument(QIODevice& device) {
  return std::make_unique<GifEncoder>(device, true);
}

}  // namespace lumora::imaging
