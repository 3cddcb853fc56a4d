// GIF reader on giflib: frame n is shown as a viewer shows it at that point of the animation,
// frames 0..n composed on the logical screen with their disposal methods. The writer is in
// gif_writer.cpp.
//
// The screen starts transparent. Transparent pixels and palette indices beyond the palette leave
// the canvas as it was; parts of a frame outside the screen are clipped. The result is ARGB32
// when any of its pixels is transparent and RGB32 when none is, so a plain still GIF converts
// without an alpha channel.
//
// Only the blocks are walked for the frames after the one asked for (to count them), and no
// frame is kept: memory stays at a canvas and one saved rectangle however many frames there are.
// A file that ends cleanly between two records, or continues with bytes that start no record,
// ends there: its whole frames are read, as viewers do with files that lack the trailer.
#include "imaging/io/formats.h"
#include "imaging/io/gif_writer.h"
#include "imaging/pixel_limit.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr int kMaxFrames = 100'000;

bool probeGif(QByteArrayView head, const QString&) {
  return head.size() >= 6 &&
         (head.first(6) == QByteArrayView("GIF87a") || head.first(6) == QByteArrayView("GIF89a"));
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("GIF: %1").arg(what));
}

int readGif(GifFileType* gif, GifByteType* buffer, int count) {
  auto* device = static_cast<QIODevice*>(gif->UserData);
  qint64 done = 0;
  while (done < count) {
    const qint64 n = device->read(reinterpret_cast<char*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return int(done);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// The graphics control extension that applies to the next frame.
struct Control {
  int disposal = 0;
  int transparent = -1;
};

class GifDecoder {
 public:
  GifDecoder(QIODevice& device, const ReadOptions& options) : device_(device), options_(options) {}

  Result<ReaderParams> info() {
    if (auto walked = walk(-1); !walked) return walked.error();
    return params_;
  }

  Result<Image> read(int page) {
    if (auto walked = walk(page); !walked) return walked.error();
    if (page >= params_.pageCount) return corrupt(QStringLiteral("no frame %1").arg(page));
    options_.report(100);
    return snapshot();
  }

  // Every frame in order, each as read(n) gives it, in one pass over the file.
  Result<bool> readEach(const PageSink& sink) {
    each_ = &sink;
    auto walked = walk(-1);
    each_ = nullptr;
    return walked;
  }

 private:
  // The canvas as a picture: RGB32 when every pixel is opaque.
  Image snapshot() const {
    bool transparent = false;
    for (int y = 0; y < canvas_.height() && !transparent; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(canvas_.constScanLine(y));
      transparent =
          std::any_of(line, line + canvas_.width(), [](QRgb c) { return qAlpha(c) == 0; });
    }
    QImage picture = canvas_.copy();
    // Every pixel is then opaque, and the two formats share one layout.
    if (!transparent) picture.reinterpretAsFormat(QImage::Format_RGB32);
    return Image{std::move(picture), params_};
  }

  Error gifError() const {
    if (gif_->Error == D_GIF_ERR_READ_FAILED || gif_->Error == D_GIF_ERR_EOF_TOO_SOON)
      return corrupt(QStringLiteral("the file is truncated"));
    const char* text = GifErrorString(gif_->Error);
    return corrupt(QString::fromUtf8(text ? text : "unreadable data"));
  }

  // Reads every record; frames up to target are composed (none when target is negative).
  Result<bool> walk(int target) {
    device_.seek(0);
    int error = 0;
    gif_.reset(DGifOpen(&device_, readGif, &error));
    if (!gif_) {
      if (error == D_GIF_ERR_READ_FAILED) return corrupt(QStringLiteral("the file is truncated"));
      const char* text = GifErrorString(error);
      return corrupt(QString::fromUtf8(text ? text : "not a GIF file"));
    }
    params_.format = FileFormat::Gif;
    params_.width = gif_->SWidth;
    params_.height = gif_->SHeight;
    params_.bitsPerSample = gif_->SColorMap ? gif_->SColorMap->BitsPerPixel : 8;
    params_.samplesPerPixel = 1;
    if (gif_->SWidth <= 0 || gif_->SHeight <= 0)
      return corrupt(QStringLiteral("the screen has no pixels (%1 x %2)")
                         .arg(gif_->SWidth)
                         .arg(gif_->SHeight));
    if (target >= 0 || each_) {
      if (const auto limit = checkPixelLimit(gif_->SWidth, gif_->SHeight, options_.pixelLimit))
        return *limit;
      canvas_ = QImage(gif_->SWidth, gif_->SHeight, QImage::Format_ARGB32);
      if (canvas_.isNull())
        return makeError(ErrorKind::TooLarge, QStringLiteral("GIF: cannot allocate the screen"));
      canvas_.fill(0);
    }

    Control control;
    int frames = 0;
    for (;;) {
      if (device_.atEnd() && frames > 0) break;
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
        if (gif_->Error == D_GIF_ERR_WRONG_RECORD && frames > 0) break;
        return gifError();
      }
      if (type == TERMINATE_RECORD_TYPE) break;
      if (type == EXTENSION_RECORD_TYPE) {
        if (auto read = readExtension(control); !read) return read.error();
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) return corrupt(QStringLiteral("unexpected record"));
      if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) return gifError();
      // giflib keeps a copy of every descriptor for its slurping mode; this walk needs none.
      GifFreeSavedImages(gif_.get());
      gif_->ImageCount = 0;
      if (frames >= kMaxFrames)
        return makeError(ErrorKind::TooLarge,
                         QStringLiteral("GIF: more than %1 frames").arg(kMaxFrames));
      if (each_) {
        if (auto drawn = compose(control, false, frames); !drawn) return drawn.error();
        if (stopped_) return true;
      } else if (frames <= target) {
        if (auto drawn = compose(control, frames == target, frames); !drawn) return drawn.error();
        options_.report(frames * 99 / (target + 1));
      } else if (auto skipped = skipImageData(); !skipped) {
        return skipped.error();
      }
      ++frames;
      control = Control{};
    }
    if (frames == 0) return corrupt(QStringLiteral("the file holds no image"));
    params_.pageCount = frames;
    return true;
  }

  Result<bool> readExtension(Control& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) return gifError();
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      control.disposal = (block[1] >> 2) & 7;
      control.transparent = (block[1] & 1) ? block[4] : -1;
    }
    while (block)
      if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) return gifError();
    return true;
  }

  Result<bool> skipImageData() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_.get(), &codeSize, &block) == GIF_ERROR) return gifError();
    while (block)
      if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR) return gifError();
    return true;
  }

  // Draws the current frame, hands it to the page sink if there is one, then disposes of it
  // unless it is the one to show.
  Result<bool> compose(const Control& control, bool last, int index) {
    const GifImageDesc& d = gif_->Image;
    if (d.Width <= 0 || d.Height <= 0) return skipImageData();
    if (const auto limit = checkPixelLimit(d.Width, d.Height, options_.pixelLimit)) return *limit;
    const QRect frame(d.Left, d.Top, d.Width, d.Height);
    const QRect visible = frame.intersected(canvas_.rect());
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
    std::vector<QRgb> palette;
    if (map && map->Colors)
      for (int i = 0; i < map->ColorCount; ++i)
        palette.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));

    QImage saved;
    if (!last && control.disposal == 3 && !visible.isEmpty()) saved = canvas_.copy(visible);

    std::vector<GifPixelType> line(size_t(d.Width));
    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int step = d.Interlace ? kStep[pass] : 1;
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += step) {
        if (options_.aborted())
          return makeError(ErrorKind::Aborted, QStringLiteral("GIF: aborted"));
        if (DGifGetLine(gif_.get(), line.data(), d.Width) == GIF_ERROR) return gifError();
        const int sy = d.Top + y;
        if (sy < visible.top() || sy > visible.bottom()) continue;
        auto* out = reinterpret_cast<QRgb*>(canvas_.scanLine(sy));
        for (int sx = visible.left(); sx <= visible.right(); ++sx) {
          const int index = line[size_t(sx - d.Left)];
          if (index == control.transparent || size_t(index) >= palette.size()) continue;
          out[sx] = palette[size_t(index)];
        }
      }
    }
    if (each_) {
      Image frame = snapshot();
      frame.params.pageCount = index + 1;
      if (!(*each_)(index, Result<Image>(std::move(frame)))) {
        stopped_ = true;
        return true;
      }
    }
    if (last || visible.isEmpty()) return true;
    if (control.disposal == 2) {
      for (int y = visible.top(); y <= visible.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(canvas_.scanLine(y)) + visible.left(), visible.width(),
                    QRgb(0));
    } else if (control.disposal == 3) {
      for (int y = 0; y < saved.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(saved.constScanLine(y)), saved.width(),
                    reinterpret_cast<QRgb*>(canvas_.scanLine(visible.top() + y)) + visible.left());
    }
    return true;
  }

  QIODevice& device_;
  ReadOptions options_;
  std::unique_ptr<GifFileType, GifCloser> gif_;
  ReaderParams params_;
  QImage canvas_;
  const PageSink* each_ = nullptr;
  bool stopped_ = false;
};

Result<ReaderParams> gifInfo(QIODevice& device) {
  try {
    GifDecoder decoder(device, ReadOptions{});
    return decoder.info();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("GIF: out of memory"));
  }
}

Result<Image> gifRead(QIODevice& device, int page, const ReadOptions& options) {
  try {
    GifDecoder decoder(device, options);
    return decoder.read(page);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("GIF: out of memory"));
  }
}

Result<bool> gifReadEach(QIODevice& device, const ReadOptions& options, const PageSink& sink) {
  try {
    GifDecoder decoder(device, options);
    return decoder.readEach(sink);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("GIF: out of memory"));
  }
}

}  // namespace

const FormatEntry& gifFormat() {
  static const FormatEntry entry{
      .format = FileFormat::Gif,
      .extensions = {QStringLiteral("gif")},
      .probe = probeGif,
      .info = gifInfo,
      .read = gifRead,
      .readEach = gifReadEach,
      .write = gifWrite,
      .openDocument = openGifDocument,
      .hasAlpha = true,
      .multiPage = true,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
