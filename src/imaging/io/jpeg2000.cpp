// JPEG 2000 reader on OpenJPEG: the JP2 container and bare codestreams. One component is grey,
// two grey and alpha, three colour, four colour and alpha (or CMYK when the container says so,
// with a fifth as alpha); further components are ignored. sYCC is turned into RGB, subsampled
// components are widened by repetition, every precision is scaled to 8 bits and signed samples
// are shifted to unsigned. The reduce hint picks the smallest resolution level that still
// covers the asked size. The resolution comes from the container's display or capture box.
//
// OpenJPEG cannot be interrupted inside a decode: the abort flag is polled before and after it
// and each time the decoder asks for more bytes, so a multi-tile file stops between reads.
// The decoder runs in strict mode so that a truncated codestream fails instead of decoding
// partly, and on the calling thread only, since the callers run readers in their own pool.
#include "imaging/io/formats.h"
#include "imaging/pixel_limit.h"

#include <openjpeg.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <vector>

namespace lumora::imaging {
namespace {

constexpr char kJp2Signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
constexpr char kCodestreamSignature[] = "\xFF\x4F\xFF\x51";
// Size of the read buffer given to opj_stream_create in readHeader, so OpenJPEG asks readSource
// for data in pieces of about this size and the abort flag is polled between them.
constexpr OPJ_SIZE_T kStreamChunk = 64 * 1024;
// Header boxes are small; a longer walk is a broken or hostile file.
constexpr int kMaxBoxes = 1024;

// A head shorter than the 12-byte signature never matches, because startsWith fails when the
// needle is longer than the view.
bool isJp2(QByteArrayView head) {
  return head.startsWith(QByteArrayView(kJp2Signature, 12));
}

bool isCodestream(QByteArrayView head) {
  return head.startsWith(QByteArrayView(kCodestreamSignature, 4));
}

// The file name is ignored and only the leading bytes decide. readHeader repeats the same test to
// pick the codec.
bool probeJpeg2000(QByteArrayView head, const QString&) {
  return isJp2(head) || isCodestream(head);
}

Error corrupt(const QString& what) {
  return makeError(ErrorKind::Corrupt, QStringLiteral("JPEG 2000: %1").arg(what));
}

Error unsupported(const QString& what) {
  return makeError(ErrorKind::Unsupported, QStringLiteral("JPEG 2000: %1").arg(what));
}

Error aborted() {
  return makeError(ErrorKind::Aborted, QStringLiteral("JPEG 2000: aborted"));
}

// Each byte passes through quint8 first, so a char with its high bit set cannot sign-extend into
// the upper bits. For example, bytes 00 00 01 02 give 258.
quint32 be32(const char* p) {
  return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 |
         quint32(quint8(p[3]));
}

// The device as OpenJPEG reads it: positions are absolute and never leave the file.
struct Source {
  QIODevice* device = nullptr;
  // Fixed at construction. Every callback bounds positions by it rather than by asking the device
  // again.
  qint64 size = 0;
  // Null for info calls, so their reads can never be aborted.
  const ReadOptions* options = nullptr;
  // Set only when readSource refused data because of an abort request. This lets callers tell an
  // abort apart from a decode failure after OpenJPEG returns.
  bool aborted = false;
};

// Returning OPJ_SIZE_T(-1) tells OpenJPEG that no data came. This is used both at the end of the
// file and on abort.
OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<Source*>(user);
  if (s->options && s->options->aborted()) {
    s->aborted = true;
    return OPJ_SIZE_T(-1);
  }
  // The request is capped at the whole file size, not at the bytes left. The device's read returns
  // only what remains, and a read of zero bytes becomes -1.
  const qint64 want = qint64(std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(s->size)));
  const qint64 got = s->device->read(static_cast<char*>(buffer), want);
  return got > 0 ? OPJ_SIZE_T(got) : OPJ_SIZE_T(-1);
}

// count is relative to the current position and may be negative. A skip that would leave the file
// parks the device at its end and reports -1, so any later read gets nothing instead of data from
// a wrong place.
OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<Source*>(user);
  const qint64 pos = s->device->pos();
  // Worked example: with size 100 and position 40, counts from -40 to 60 are accepted, while 61
  // would go past the end.
  if (count < -pos || count > s->size - pos) {
    s->device->seek(s->size);
    return -1;
  }
  return s->device->seek(pos + count) ? count : -1;
}

// The seek is absolute. Positions outside 0 to size are refused without touching the device.
OPJ_BOOL seekSource(OPJ_OFF_T pos, void* user) {
  auto* s = static_cast<Source*>(user);
  return pos >= 0 && pos <= s->size && s->device->seek(pos);
}

// Warnings and informational messages are dropped. Only errors are kept, through onError.
void ignoreMessage(const char*, void*) {}

// These deleters let each unique_ptr release its OpenJPEG object through the library's own destroy
// function on every return path.
struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// The sum is done in 64 bits so that a + b - 1 cannot wrap near 2^32. For example, ceilDiv(7, 2)
// is 4. b must be non-zero, which chooseLayout ensures for dx and dy.
OPJ_UINT32 ceilDiv(OPJ_UINT32 a, OPJ_UINT32 b) {
  return OPJ_UINT32((quint64(a) + b - 1) / b);
}

// This is the size rule for a lower resolution level: ceilDivPow2(7, 1) is 4, and a shift of 0
// returns a unchanged. reduction keeps the shift below 32.
OPJ_UINT32 ceilDivPow2(OPJ_UINT32 a, OPJ_UINT32 shift) {
  return OPJ_UINT32((quint64(a) + (quint64(1) << shift) - 1) >> shift);
}

// How the components make a picture.
enum class Colour { Grey, Rgb, Ycc, Cmyk };

// The leading colourComponents components carry colour, and the one after them is alpha when alpha
// is set. used() is how many leading components the reader touches; the rest are never read.
struct Layout {
  Colour colour = Colour::Grey;
  int colourComponents = 1;
  bool alpha = false;
  int used() const { return colourComponents + (alpha ? 1 : 0); }
};

// Resolution in dots per inch from a 'resc' or 'resd' box: numerators, denominators and
// exponents of pixels per metre, vertical first.
std::optional<std::pair<int, int>> resolutionBox(const char* d) {
  // d holds ten bytes: two big-endian numerator and denominator pairs, then two signed exponents.
  // A zero denominator yields 0, which dpi then rejects.
  const auto ppm = [](quint16 n, quint16 den, qint8 e) {
    return den == 0 ? 0.0 : double(n) / double(den) * std::pow(10.0, e);
  };
  const auto u16 = [d](int at) { return quint16(quint8(d[at]) << 8 | quint8(d[at + 1])); };
  // Vertical values come first, so bytes 0 to 3 and byte 8 are vertical, and bytes 4 to 7 and byte
  // 9 are horizontal.
  const double vertical = ppm(u16(0), u16(2), qint8(d[8]));
  const double horizontal = ppm(u16(4), u16(6), qint8(d[9]));
  const auto dpi = [](double v) {
    // Worked example: 3780 / 1 times 10^0 is 3780 pixels per metre, times 0.0254 gives 96.012,
    // which rounds to 96 dpi.
    const double inch = v * 0.0254;
    // Values of zero or less, and values of a million or more (an infinite pow result included),
    // count as absent. The box is ignored if either axis is absent.
    return inch > 0 && inch < 1e6 ? int(std::lround(inch)) : 0;
  };
  if (dpi(horizontal) == 0 || dpi(vertical) == 0) return std::nullopt;
  return std::pair{dpi(horizontal), dpi(vertical)};
}

// Walks the boxes in [begin, end) and returns the payload range of the first of the given type.
std::optional<std::pair<qint64, qint64>> findBox(QIODevice& device, qint64 begin, qint64 end,
                                                 const char* type) {
  qint64 pos = begin;
  // kMaxBoxes caps the walk, and the test pos + 8 <= end stops it once no full 8-byte box header
  // remains.
  for (int i = 0; i < kMaxBoxes && pos + 8 <= end; ++i) {
    char head[16];
    if (!device.seek(pos) || device.read(head, 8) != 8) return std::nullopt;
    // The length counts the whole box, header included.
    quint64 length = be32(head);
    qint64 payload = pos + 8;
    // A length of 1 means a 64-bit length follows the type, which makes the header 16 bytes.
    if (length == 1) {
      if (device.read(head + 8, 8) != 8) return std::nullopt;
      length = quint64(be32(head + 8)) << 32 | be32(head + 12);
      payload += 8;
    } else if (length == 0) {
      length = quint64(end - pos);
    }
    // Any bad length ends the whole search. Since an accepted length is at least the 8-byte
    // header, pos always advances and the loop cannot stall.
    if (length < quint64(payload - pos) || length > quint64(end - pos)) return std::nullopt;
    // The result is the payload range, from after the header to the end of the box, which callers
    // use as the bounds of a nested search.
    if (std::memcmp(head + 4, type, 4) == 0) return std::pair{payload, pos + qint64(length)};
    pos += qint64(length);
  }
  return std::nullopt;
}

// The JP2 header's resolution: the display resolution when given, else the capture one.
std::optional<std::pair<int, int>> jp2Resolution(QIODevice& device) {
  // Three nested searches: jp2h at the top level, then res inside it, then resd and resc inside
  // res.
  const auto header = findBox(device, 0, device.size(), "jp2h");
  if (!header) return std::nullopt;
  const auto res = findBox(device, header->first, header->second, "res ");
  if (!res) return std::nullopt;
  // resd is tried first, so a display resolution wins. A box shorter than ten bytes, or one with
  // unusable values, falls through to resc.
  for (const char* type : {"resd", "resc"}) {
    const auto box = findBox(device, res->first, res->second, type);
    char data[10];
    if (box && box->second - box->first >= 10 && device.seek(box->first) &&
        device.read(data, 10) == 10)
      if (auto dpi = resolutionBox(data)) return dpi;
  }
  return std::nullopt;
}

// Owns the codec, stream and image for one use of the device. Both info and read start with
// readHeader, which builds all three afresh.
class Jpeg2000Decoder {
 public:
  Jpeg2000Decoder(QIODevice& device, const ReadOptions* options) : device_(device) {
    // The stream built in readHeader holds the address of source_, so its callbacks read through
    // this member.
    source_.device = &device;
    source_.size = device.size();
    source_.options = options;
  }

  Result<ReaderParams> info() {
    // chooseLayout runs here only to reject unusable component sets, so info reports the same
    // layout errors that read reports before decoding.
    if (auto bad = readHeader()) return *bad;
    auto layout = chooseLayout();
    if (!layout) return layout.error();
    return params();
  }

  Result<Image> read(const ReadOptions& options) {
    if (auto bad = readHeader()) return *bad;
    auto chosen = chooseLayout();
    if (!chosen) return chosen.error();
    // Taken before decoding: the components shrink with the resolution factor.
    const ReaderParams header = params();
    // The pixel limit is first checked at full resolution, even when a reduced level will be
    // decoded.
    const QSize full = outputSize(0, chosen.value());
    if (auto limit = checkPixelLimit(full.width(), full.height(), options.pixelLimit))
      return *limit;
    // OpenJPEG keeps every component at 32 bits a sample, the unused ones too.
    quint64 samples = 0;
    // The sizes of all components, unused ones included, are summed and compared with four times
    // the limit. For example, a limit of 1,000,000 allows 4,000,000 samples: four full-size
    // components, or more subsampled ones.
    for (OPJ_UINT32 i = 0; i < image_->numcomps; ++i)
      samples += quint64(image_->comps[i].w) * image_->comps[i].h;
    if (samples > quint64(std::max<std::int64_t>(options.pixelLimit, 0)) * 4)
      return makeError(
          ErrorKind::TooLarge,
          QStringLiteral("JPEG 2000: %1 components exceed the pixel limit").arg(image_->numcomps));

    // reduction returns 0 when no size is asked for or no smaller level covers it. Only a non-zero
    // factor is passed to OpenJPEG.
    const OPJ_UINT32 factor = reduction(options.reduceTo, chosen.value());
    if (factor > 0 && !opj_set_decoded_resolution_factor(codec_.get(), factor))
      return failure(QStringLiteral("cannot decode at a lower resolution"));
    // The abort flag is polled before the decode, because opj_decode itself only stops when
    // readSource refuses data.
    if (options.aborted()) return aborted();
    options.report(0);
    const bool decoded = opj_decode(codec_.get(), stream_.get(), image_.get()) &&
                         opj_end_decompress(codec_.get(), stream_.get());
    // Abort is checked before the decode result, so a decode that failed because readSource
    // refused data is reported as Aborted rather than as a decode failure.
    if (options.aborted() || source_.aborted) return aborted();
    if (!decoded) return failure(QStringLiteral("cannot decode the image"));
    options.report(90);

    // A palette turns one index component into several only now, so choose again.
    chosen = chooseLayout();
    // The layout chosen before decoding is discarded, and if the decoded component set is unusable
    // the read fails here.
    if (!chosen) return chosen.error();
    const Layout layout = chosen.value();
    quint32 width = 0, height = 0;
    // The output takes the largest decoded size among the used components. This is smaller than
    // the header's size after a reduction, and convert widens the subsampled components to it.
    for (int c = 0; c < layout.used(); ++c) {
      const opj_image_comp_t& comp = image_->comps[c];
      // convert indexes every used component's data, so a component the decoder left empty is
      // refused before that.
      if (!comp.data) return corrupt(QStringLiteral("component %1 was not decoded").arg(c));
      width = std::max(width, comp.w);
      height = std::max(height, comp.h);
    }
    if (auto limit = checkPixelLimit(width, height, options.pixelLimit)) return *limit;
    const QSize size{int(width), int(height)};
    QImage pixels = convert(layout, size, options);
    if (options.aborted()) return aborted();
    // convert returns a null image both on abort and when allocation fails. Abort was ruled out
    // just above, so a null image here means allocation failed.
    if (pixels.isNull())
      return makeError(ErrorKind::TooLarge,
                       QStringLiteral("JPEG 2000: cannot allocate %1 x %2 pixels")
                           .arg(size.width())
                           .arg(size.height()));
    options.report(100);
    return Image{pixels, header};
  }

 private:
  static void onError(const char* message, void* self) {
    // OpenJPEG hands back the pointer given to opj_set_error_handler, which is this decoder.
    auto* d = static_cast<Jpeg2000Decoder*>(self);
    // The first complaint names the cause; later ones are consequences.
    if (d->message_.isEmpty()) d->message_ = QString::fromUtf8(message).trimmed();
  }

  Error failure(const QString& what) const {
    // The library's first message is preferred over the generic one. Any text mentioning memory is
    // reported as TooLarge, everything else as Corrupt.
    const QString text = message_.isEmpty() ? what : message_;
    const ErrorKind kind = text.contains(QLatin1String("memory"), Qt::CaseInsensitive)
                               ? ErrorKind::TooLarge
                               : ErrorKind::Corrupt;
    return makeError(kind, QStringLiteral("JPEG 2000: %1").arg(text));
  }

  std::optional<Error> readHeader() {
    if (!device_.seek(0)) return corrupt(QStringLiteral("cannot read the file"));
    char head[12] = {};
    const qint64 got = device_.read(head, 12);
    // got may be -1 or short. Clamping gives a short view that neither signature test accepts.
    const QByteArrayView view(head, std::max<qint64>(got, 0));
    jp2_ = isJp2(view);
    if (!jp2_ && !isCodestream(view)) return corrupt(QStringLiteral("no signature"));
    // The device is rewound so that OpenJPEG reads the container or codestream from its first
    // byte.
    if (!device_.seek(0)) return corrupt(QStringLiteral("cannot read the file"));

    // A JP2 container needs the JP2 codec, and a bare codestream needs the J2K one.
    codec_.reset(opj_create_decompress(jp2_ ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec_) return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG 2000: out of memory"));
    opj_set_error_handler(codec_.get(), onError, this);
    opj_set_warning_handler(codec_.get(), ignoreMessage, nullptr);
    opj_set_info_handler(codec_.get(), ignoreMessage, nullptr);
    opj_dparameters_t parameters;
    // The default parameters ask for no reduction. The factor is set after the header through
    // opj_set_decoded_resolution_factor.
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec_.get(), &parameters))
      return failure(QStringLiteral("cannot set up the decoder"));
    opj_decoder_set_strict_mode(codec_.get(), OPJ_TRUE);
    // No worker threads of its own (this also overrides OPJ_NUM_THREADS).
    opj_codec_set_threads(codec_.get(), 0);

    stream_.reset(opj_stream_create(kStreamChunk, OPJ_TRUE));
    if (!stream_) return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG 2000: out of memory"));
    opj_stream_set_user_data(stream_.get(), &source_, nullptr);
    opj_stream_set_user_data_length(stream_.get(), OPJ_UINT64(source_.size));
    opj_stream_set_read_function(stream_.get(), readSource);
    opj_stream_set_skip_function(stream_.get(), skipSource);
    opj_stream_set_seek_function(stream_.get(), seekSource);

    opj_image_t* image = nullptr;
    const bool ok = opj_read_header(stream_.get(), codec_.get(), &image);
    // The image is taken into ownership before any check, so every later return releases it.
    image_.reset(image);
    // An abort is reported in place of the header failure it causes.
    if (source_.aborted) return aborted();
    if (!ok || !image_) return failure(QStringLiteral("cannot read the header"));
    // comps is indexed without bounds checks later on, so an image with no components is refused
    // here.
    if (image_->numcomps == 0 || !image_->comps)
      return corrupt(QStringLiteral("the image has no components"));
    return std::nullopt;
  }

  Result<Layout> chooseLayout() const {
    const opj_image_t& im = *image_;
    const OPJ_UINT32 n = im.numcomps;
    Layout l;
    if (im.color_space == OPJ_CLRSPC_EYCC) return unsupported(QStringLiteral("e-sYCC colour"));
    // CMYK needs at least four components. With fewer, the component count alone decides the
    // layout.
    if (im.color_space == OPJ_CLRSPC_CMYK && n >= 4) {
      l.colour = Colour::Cmyk;
      l.colourComponents = 4;
      l.alpha = n >= 5;
    } else if (n >= 3) {
      l.colourComponents = 3;
      l.alpha = n >= 4;
      // Chroma subsampled against full-size luma only makes sense for YCC.
      const bool chromaSubsampled =
          im.comps[0].dx == 1 && im.comps[0].dy == 1 &&
          (im.comps[1].dx > 1 || im.comps[1].dy > 1 || im.comps[2].dx > 1 || im.comps[2].dy > 1);
      const bool unspecified =
          im.color_space == OPJ_CLRSPC_UNKNOWN || im.color_space == OPJ_CLRSPC_UNSPECIFIED;
      l.colour = im.color_space == OPJ_CLRSPC_SYCC || (unspecified && chromaSubsampled)
                     ? Colour::Ycc
                     : Colour::Rgb;
    } else {
      l.alpha = n == 2;
    }
    // Only used components are checked. Keeping 1 to 31 bits keeps Channel's shifts within 64
    // bits. Non-zero dx and dy keep ceilDiv from dividing by zero, and non-zero w and h keep cw -
    // 1 and ch - 1 in convert from wrapping.
    for (int c = 0; c < l.used(); ++c) {
      const opj_image_comp_t& comp = im.comps[c];
      if (comp.prec < 1 || comp.prec > 31)
        return corrupt(QStringLiteral("component %1 has %2 bits").arg(c).arg(comp.prec));
      if (comp.dx == 0 || comp.dy == 0 || comp.w == 0 || comp.h == 0)
        return corrupt(QStringLiteral("component %1 is empty").arg(c));
    }
    return l;
  }

  // The picture's size at a resolution factor: that of its largest component there.
  QSize outputSize(OPJ_UINT32 factor, const Layout& l) const {
    quint32 w = 0, h = 0;
    for (int c = 0; c < l.used(); ++c) {
      const opj_image_comp_t& comp = image_->comps[c];
      // These are the component's bounds on the reference grid, divided by its subsampling and
      // rounded up. Worked example: x0 = 0, x1 = 1001 and dx = 2 give 0 to 501, which is 251 wide
      // at factor 1.
      const OPJ_UINT32 x0 = ceilDiv(image_->x0, comp.dx), x1 = ceilDiv(image_->x1, comp.dx);
      const OPJ_UINT32 y0 = ceilDiv(image_->y0, comp.dy), y1 = ceilDiv(image_->y1, comp.dy);
      w = std::max(w, ceilDivPow2(x1, factor) - ceilDivPow2(x0, factor));
      h = std::max(h, ceilDivPow2(y1, factor) - ceilDivPow2(y0, factor));
    }
    return QSize(int(std::min<quint32>(w, INT32_MAX)), int(std::min<quint32>(h, INT32_MAX)));
  }

  ReaderParams params() const {
    // Reports the largest component size, the highest precision over all components (unused ones
    // included) and the raw component count.
    ReaderParams p;
    p.format = FileFormat::Jpeg2000;
    quint32 w = 0, h = 0, bits = 0;
    for (OPJ_UINT32 c = 0; c < image_->numcomps; ++c) {
      w = std::max(w, image_->comps[c].w);
      h = std::max(h, image_->comps[c].h);
      bits = std::max(bits, image_->comps[c].prec);
    }
    p.width = int(std::min<quint32>(w, INT32_MAX));
    p.height = int(std::min<quint32>(h, INT32_MAX));
    p.bitsPerSample = int(bits);
    p.samplesPerPixel = int(image_->numcomps);
    p.pageCount = 1;
    if (jp2_) {
      // params runs between opj_read_header and opj_decode. readSource reads from wherever the
      // device stands, so the position moved by jp2Resolution is put back.
      const qint64 pos = device_.pos();
      if (auto dpi = jp2Resolution(device_)) std::tie(p.dpiX, p.dpiY) = *dpi;
      device_.seek(pos);
    }
    return p;
  }

  // The largest factor the codestream allows whose picture still covers the asked size.
  OPJ_UINT32 reduction(QSize wanted, const Layout& l) const {
    if (wanted.isEmpty()) return 0;
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec_.get());
    if (!info) return 0;
    // Factors 0 to levels - 1 exist. The smallest count over all components bounds them, since
    // every component must have the level.
    OPJ_UINT32 levels = 1;
    if (info->m_default_tile_info.tccp_info && info->nbcomps > 0) {
      levels = info->m_default_tile_info.tccp_info[0].numresolutions;
      for (OPJ_UINT32 c = 1; c < info->nbcomps; ++c)
        levels = std::min(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
    }
    opj_destroy_cstr_info(&info);
    OPJ_UINT32 factor = 0;
    // Stops at the first level that is too small in either dimension. Example: 4000 x 3000 with 6
    // levels and a wanted size of 900 x 700 gives factor 1 at 2000 x 1500, factor 2 at 1000 x 750,
    // and factor 3 at 500 x 375, which is too small, so the result is 2.
    for (OPJ_UINT32 f = 1; f < levels && f < 32; ++f) {
      const QSize s = outputSize(f, l);
      if (s.width() < wanted.width() || s.height() < wanted.height()) break;
      factor = f;
    }
    return factor;
  }

  // Maps a component's samples to 8 bits, unsigned.
  struct Channel {
    const opj_image_comp_t* comp = nullptr;
    qint64 offset = 0;
    qint64 max = 255;

    // offset lifts signed samples by half their range. For example, a signed 12-bit component gets
    // 2048 added, so -2048 to 2047 becomes 0 to 4095. max is the top of the unsigned range.
    explicit Channel(const opj_image_comp_t& c)
        : comp(&c),
          offset(c.sgnd ? qint64(1) << (c.prec - 1) : 0),
          max((qint64(1) << c.prec) - 1) {}

    // Out-of-range values are clamped, then rescaled with rounding. For 12 bits, 4095 gives (4095
    // * 255 + 2047) / 4095 = 255, and 2048 gives 128.
    int at(OPJ_UINT32 x, OPJ_UINT32 y) const {
      const qint64 v =
          std::clamp<qint64>(qint64(comp->data[quint64(y) * comp->w + x]) + offset, 0, max);
      return max == 255 ? int(v) : int((v * 255 + max / 2) / max);
    }
  };

  QImage convert(const Layout& l, QSize size, const ReadOptions& options) const {
    // Only a lone grey component uses the 8-bit grey format. Grey with alpha goes through ARGB32.
    const bool grey = l.colour == Colour::Grey && !l.alpha;
    QImage out(size, grey ? QImage::Format_Grayscale8
                          : (l.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    if (out.isNull()) return out;
    std::vector<Channel> channels;
    // Source columns are computed once per component, and rows once per output line. For example,
    // an output width of 1000 and a component width of 500 map x to x / 2, so each sample covers
    // two pixels. Five slots hold CMYK plus alpha.
    std::array<std::vector<OPJ_UINT32>, 5> columns;
    for (int c = 0; c < l.used(); ++c) {
      channels.emplace_back(image_->comps[c]);
      // Nearest sample of a smaller (subsampled) component.
      const OPJ_UINT32 cw = image_->comps[c].w;
      columns[size_t(c)].resize(size_t(size.width()));
      for (int x = 0; x < size.width(); ++x)
        columns[size_t(c)][size_t(x)] =
            std::min<OPJ_UINT32>(cw - 1, OPJ_UINT32(quint64(x) * cw / quint64(size.width())));
    }
    const int width = size.width();
    std::array<OPJ_UINT32, 5> rows{};
    std::array<int, 5> v{};
    for (int y = 0; y < size.height(); ++y) {
      // A null image tells read that the work stopped. read checks the abort flag first to tell
      // this apart from an allocation failure.
      if (options.aborted()) return {};
      for (int c = 0; c < l.used(); ++c) {
        const OPJ_UINT32 ch = image_->comps[c].h;
        rows[size_t(c)] =
            std::min<OPJ_UINT32>(ch - 1, OPJ_UINT32(quint64(y) * ch / quint64(size.height())));
      }
      uchar* line = out.scanLine(y);
      if (grey) {
        for (int x = 0; x < width; ++x)
          line[x] = uchar(channels[0].at(columns[0][size_t(x)], rows[0]));
        continue;
      }
      auto* px = reinterpret_cast<QRgb*>(line);
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < l.used(); ++c)
          v[size_t(c)] = channels[size_t(c)].at(columns[size_t(c)][size_t(x)], rows[size_t(c)]);
        // Alpha is the component right after the colour ones. Without it, each pixel is opaque.
        const int a = l.alpha ? v[size_t(l.colourComponents)] : 255;
        px[x] = rgb(l.colour, v) | QRgb(a) << 24;
      }
    }
    return out;
  }

  // The colour without its alpha byte.
  static QRgb rgb(Colour colour, const std::array<int, 5>& v) {
    // Every case masks off the opaque alpha that qRgb sets, so the caller can OR in its own.
    switch (colour) {
      case Colour::Grey:
        return qRgb(v[0], v[0], v[0]) & RGB_MASK;
      case Colour::Rgb:
        return qRgb(v[0], v[1], v[2]) & RGB_MASK;
      // The samples are ink amounts: each channel is (255 - ink) scaled by (255 - black), with
      // rounding. For example, cyan 0 with black 128 gives (255 * 127 + 127) / 255 = 127 in red.
      case Colour::Cmyk: {
        const int k = 255 - v[3];
        return qRgb(((255 - v[0]) * k + 127) / 255, ((255 - v[1]) * k + 127) / 255,
                    ((255 - v[2]) * k + 127) / 255) &
               RGB_MASK;
      }
      case Colour::Ycc: {
        // Chroma is centred on 128. For example, Y = 100, Cb = 128 and Cr = 200 give red 100 +
        // 1.402 * 72 = 200.9, which rounds to 201.
        const double y = v[0], cb = v[1] - 128.0, cr = v[2] - 128.0;
        const auto clamp = [](double c) { return std::clamp(int(std::lround(c)), 0, 255); };
        return qRgb(clamp(y + 1.402 * cr), clamp(y - 0.344136 * cb - 0.714136 * cr),
                    clamp(y + 1.772 * cb)) &
               RGB_MASK;
      }
    }
    return 0;
  }

  QIODevice& device_;
  // Given to OpenJPEG by address as the stream's user data.
  Source source_;
  bool jp2_ = false;
  // Holds the first OpenJPEG error for this decoder and is filled by onError. failure uses it in
  // place of its own text.
  QString message_;
  std::unique_ptr<opj_codec_t, CodecDeleter> codec_;
  std::unique_ptr<opj_stream_t, StreamDeleter> stream_;
  std::unique_ptr<opj_image_t, ImageDeleter> image_;
};

Result<ReaderParams> jpeg2000Info(QIODevice& device) {
  try {
    // Without options, readSource has nothing to poll, so info cannot be aborted. An allocation
    // failure anywhere inside becomes TooLarge.
    Jpeg2000Decoder decoder(device, nullptr);
    return decoder.info();
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG 2000: out of memory"));
  }
}

Result<Image> jpeg2000Read(QIODevice& device, int page, const ReadOptions& options) {
  // The format has one page only, page 0.
  if (page != 0) return corrupt(QStringLiteral("no page %1").arg(page));
  try {
    // The options are passed twice: once kept as a pointer for readSource's abort polling, and
    // once as read's parameter for limits, reduction and progress.
    Jpeg2000Decoder decoder(device, &options);
    return decoder.read(options);
  } catch (const std::bad_alloc&) {
    return makeError(ErrorKind::TooLarge, QStringLiteral("JPEG 2000: out of memory"));
  }
}

}  // namespace

const FormatEntry& jpeg2000Format() {
  // This function-local static is initialised once, on the first call, and every later call
  // returns the same entry. No writer is registered.
  static const FormatEntry entry{
      .format = FileFormat::Jpeg2000,
      .extensions = {QStringLiteral("jp2"), QStringLiteral("j2k"), QStringLiteral("j2c"),
                     QStringLiteral("jpc"), QStringLiteral("jpf"), QStringLiteral("jpx"),
                     QStringLiteral("jph")},
      .probe = probeJpeg2000,
      .info = jpeg2000Info,
      .read = jpeg2000Read,
      .hasAlpha = true,
      .multiPage = false,
      .hasMetadata = false,
  };
  return entry;
}

}  // namespace lumora::imaging
