#include "imaging/ops/quantize.h"

#include "imaging/ops/working_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumora::imaging {

namespace {

constexpr QRgb kRgbMask = 0x00ffffff;

// Open-addressed colour -> index table for the "few colours" path; small enough to stay in cache.
class ColourSet {
 public:
  explicit ColourSet(int limit) : limit_(limit), slots_(1024, kEmpty), index_(1024, 0) {}

  // Adds the colour; false once more than `limit` distinct colours were seen.
  bool add(QRgb c) {
    size_t i = slot(c);
    if (slots_[i] == c) return true;
    if (int(colours_.size()) >= limit_) return false;
    slots_[i] = c;
    index_[i] = uint8_t(colours_.size());
    colours_.push_back(c);
    return true;
  }

  uint8_t indexOf(QRgb c) const { return index_[slot(c)]; }
  const std::vector<QRgb>& colours() const { return colours_; }

  void renumber(const std::vector<QRgb>& order) {
    for (size_t n = 0; n < order.size(); ++n)
      index_[slot(order[n])] = uint8_t(n);
  }

 private:
  static constexpr QRgb kEmpty = 0xffffffff;  // never a masked colour

  size_t slot(QRgb c) const {
    size_t i = (uint32_t(c) * 2654435761u) >> 22;  // top 10 bits
    while (slots_[i] != c && slots_[i] != kEmpty)
      i = (i + 1) & 1023;
    return i;
  }

  int limit_;
  std::vector<QRgb> slots_;
  std::vector<uint8_t> index_;
  std::vector<QRgb> colours_;
};

// A histogram cell: 6 bits per channel, with the exact sums of the colours that fell in it.
struct Cell {
  std::array<int, 3> mean;  // per channel, for sorting and spread
  uint64_t count;
  std::array<uint64_t, 3> sum;
};

struct Box {
  size_t begin, end;  // range of cells
  double error;       // weighted squared spread over the three channels
  int axis;           // channel with the largest spread
};

Box makeBox(const std::vector<Cell>& cells, size_t begin, size_t end) {
  Box box{begin, end, 0.0, 0};
  if (end - begin < 2) return box;
  double best = -1;
  for (int a = 0; a < 3; ++a) {
    double n = 0, s = 0, s2 = 0;
    for (size_t i = begin; i < end; ++i) {
      const double w = double(cells[i].count), v = cells[i].mean[size_t(a)];
      n += w;
      s += w * v;
      s2 += w * v * v;
    }
    const double sse = s2 - s * s / n;
    box.error += sse;
    if (sse > best) {
      best = sse;
      box.axis = a;
    }
  }
  return box;
}

// Splits the box along its widest channel where the two halves' squared error is least.
size_t splitPoint(std::vector<Cell>& cells, const Box& box) {
  const size_t a = size_t(box.axis);
  std::sort(cells.begin() + long(box.begin), cells.begin() + long(box.end),
            [a](const Cell& l, const Cell& r) { return l.mean[a] < r.mean[a]; });
  double totalN = 0, totalS = 0, totalS2 = 0;
  for (size_t i = box.begin; i < box.end; ++i) {
    const double w = double(cells[i].count), v = cells[i].mean[a];
    totalN += w;
    totalS += w * v;
    totalS2 += w * v * v;
  }
  double n = 0, s = 0, s2 = 0, best = -1;
  size_t at = box.begin + 1;
  for (size_t i = box.begin; i + 1 < box.end; ++i) {
    const double w = double(cells[i].count), v = cells[i].mean[a];
    n += w;
    s += w * v;
    s2 += w * v * v;
    if (cells[i].mean[a] == cells[i + 1].mean[a]) continue;
    const double rn = totalN - n, rs = totalS - s, rs2 = totalS2 - s2;
    const double sse = (s2 - s * s / n) + (rs2 - rs * rs / rn);
    if (best < 0 || sse < best) {
      best = sse;
      at = i + 1;
    }
  }
  return at;
}

inline int luma(QRgb c) {
  return 299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c);
}

// Chooses up to maxColours colours from a sample of the picture (at most about 1M pixels).
std::vector<QRgb> choosePalette(const QImage& img, int maxColours) {
  const int w = img.width(), h = img.height();
  const int64_t total = int64_t(w) * h;
  const int step = int(std::max<int64_t>(1, (total + (1 << 20) - 1) >> 20));

  std::vector<uint32_t> cellOf(1 << 18, UINT32_MAX);
  std::vector<Cell> cells;
  QRgb darkest = 0, lightest = 0;
  int darkLuma = INT32_MAX, lightLuma = -1;
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    // A row-dependent start so a regular pattern is not sampled in step with its period.
    for (int x = int((int64_t(y) * 7919) % step); x < w; x += step) {
      const QRgb c = row[x] & kRgbMask;
      const int l = luma(c);
      if (l < darkLuma) darkLuma = l, darkest = c;
      if (l > lightLuma) lightLuma = l, lightest = c;
      const uint32_t key = ((c >> 6) & 0x3f000) | ((c >> 4) & 0xfc0) | ((c >> 2) & 0x3f);
      uint32_t& at = cellOf[key];
      if (at == UINT32_MAX) {
        at = uint32_t(cells.size());
        cells.push_back(Cell{{}, 0, {}});
      }
      Cell& cell = cells[at];
      ++cell.count;
      cell.sum[0] += uint32_t(qRed(c));
      cell.sum[1] += uint32_t(qGreen(c));
      cell.sum[2] += uint32_t(qBlue(c));
    }
  }
  // Two colours serve black-and-white output: the extremes keep a scan's black and white exact
  // and let the dither render the tones between.
  if (maxColours == 2)
    return darkest == lightest ? std::vector<QRgb>{darkest} : std::vector<QRgb>{darkest, lightest};

  for (Cell& cell : cells)
    for (size_t a = 0; a < 3; ++a)
      cell.mean[a] = int(cell.sum[a] / cell.count);

  std::vector<Box> boxes{makeBox(cells, 0, cells.size())};
  while (int(boxes.size()) < maxColours) {
    auto worst = std::max_element(boxes.begin(), boxes.end(),
                                  [](const Box& l, const Box& r) { return l.error < r.error; });
    if (worst->error <= 0) break;
    const Box box = *worst;
    const size_t at = splitPoint(cells, box);
    *worst = makeBox(cells, box.begin, at);
    boxes.push_back(makeBox(cells, at, box.end));
  }

  std::vector<QRgb> palette;
  palette.reserve(boxes.size());
  for (const Box& box : boxes) {
    uint64_t n = 0;
    std::array<uint64_t, 3> s{};
    for (size_t i = box.begin; i < box.end; ++i) {
      n += cells[i].count;
      for (size_t a = 0; a < 3; ++a)
        s[a] += cells[i].sum[a];
    }
    palette.push_back(
        qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n)));
  }
  // Box means pull the ends inwards, so the dither could reach neither black nor white; the
  // darkest and lightest entries take the picture's own extremes instead.
  auto byLuma = [](QRgb l, QRgb r) { return luma(l) < luma(r); };
  const auto dark = std::min_element(palette.begin(), palette.end(), byLuma);
  const auto light = std::max_element(palette.begin(), palette.end(), byLuma);
  if (dark != light) {
    *dark = darkest;
    *light = lightest;
  }
  return palette;
}

// Squared distance with rough perceptual weights (green counts most, blue least).
constexpr int kWeight[3] = {2, 4, 1};

inline int distance(QRgb p, int r, int g, int b) {
  const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
  return kWeight[0] * dr * dr + kWeight[1] * dg * dg + kWeight[2] * db * db;
}

// The pair of entries a colour is dithered between: its nearest entry, and the entry whose
// segment from the nearest passes closest to the colour on its far side (the same entry twice
// when the colour lies beyond every neighbour, as at the palette's ends).
struct Pair {
  uint8_t near = 0, far = 0;
  float scale = 0;  // 1 / |far - near|^2, weighted; 0 when near == far
};

Pair pairFor(const std::vector<QRgb>& palette, int r, int g, int b) {
  Pair pair;
  int best = INT32_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int d = distance(palette[i], r, g, b);
    if (d < best) {
      best = d;
      pair.near = uint8_t(i);
    }
  }
  const QRgb p = palette[pair.near];
  const double c[3] = {double(r - qRed(p)), double(g - qGreen(p)), double(b - qBlue(p))};
  double bestGap = -1;
  for (size_t j = 0; j < palette.size(); ++j) {
    if (j == pair.near) continue;
    const QRgb q = palette[j];
    const double d[3] = {double(qRed(q) - qRed(p)), double(qGreen(q) - qGreen(p)),
                         double(qBlue(q) - qBlue(p))};
    double dot = 0, len = 0;
    for (int k = 0; k < 3; ++k) {
      dot += kWeight[k] * c[k] * d[k];
      len += kWeight[k] * d[k] * d[k];
    }
    if (dot <= 0 || len <= 0) continue;
    const double t = std::min(1.0, dot / len);
    double gap = 0;
    for (int k = 0; k < 3; ++k) {
      const double e = c[k] - t * d[k];
      gap += kWeight[k] * e * e;
    }
    if (bestGap < 0 || gap < bestGap) {
      bestGap = gap;
      pair.far = uint8_t(j);
      pair.scale = float(1.0 / len);
    }
  }
  if (bestGap < 0) pair.far = pair.near;
  return pair;
}

constexpr std::array<std::array<int, 8>, 8> kBayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Ordered dither scaled to the local palette step: each pixel takes the far entry of its pair
// when its position along the segment between the two exceeds the Bayer threshold, so a flat
// area's average follows the source in any colour direction, not only along the grey axis.
QImage ditherToPalette(const QImage& img, const std::vector<QRgb>& palette) {
  const int w = img.width(), h = img.height();
  QImage out(w, h, QImage::Format_Indexed8);
  if (out.isNull()) return {};
  QList<QRgb> table;
  for (QRgb c : palette)
    table.append(c | 0xff000000);
  out.setColorTable(table);

  std::array<std::array<float, 8>, 8> threshold{};
  for (size_t y = 0; y < 8; ++y)
    for (size_t x = 0; x < 8; ++x)
      threshold[y][x] = (float(kBayer[y][x]) + 0.5f) / 64.0f;

  // The pair per 6-bit cell of the colour, found at the cell's centre on first use.
  std::vector<Pair> pairs(1 << 18);
  std::vector<bool> known(1 << 18, false);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    uchar* dst = out.scanLine(y);
    const auto& thresholds = threshold[size_t(y & 7)];
    for (int x = 0; x < w; ++x) {
      const QRgb c = row[x];
      const int r = qRed(c), g = qGreen(c), b = qBlue(c);
      const size_t key = size_t(((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2));
      if (!known[key]) {
        pairs[key] = pairFor(palette, r | 2, g | 2, b | 2);
        known[key] = true;
      }
      const Pair& pair = pairs[key];
      const QRgb p = palette[pair.near], q = palette[pair.far];
      const int dot = kWeight[0] * (r - qRed(p)) * (qRed(q) - qRed(p)) +
                      kWeight[1] * (g - qGreen(p)) * (qGreen(q) - qGreen(p)) +
                      kWeight[2] * (b - qBlue(p)) * (qBlue(q) - qBlue(p));
      const float t = float(dot) * pair.scale;
      dst[x] = t > thresholds[size_t(x & 7)] ? pair.far : pair.near;
    }
  }
  return out;
}

}  // namespace

QImage reduceColours(const QImage& source, int maxColours) {
  if (maxColours < 2 || maxColours > 256) return {};
  if (source.isNull() || source.width() < 1 || source.height() < 1) return {};
  const QImage img = detail::toWorkingFormat(source, false);
  const int w = img.width(), h = img.height();

  // Count the colours first; a picture that already fits keeps them exactly.
  ColourSet set(maxColours);
  bool fits = true;
  for (int y = 0; y < h && fits; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    QRgb last = 0xffffffff;
    for (int x = 0; x < w; ++x) {
      const QRgb c = row[x] & kRgbMask;
      if (c == last) continue;
      last = c;
      if (!set.add(c)) {
        fits = false;
        break;
      }
    }
  }
  if (!fits) return ditherToPalette(img, choosePalette(img, maxColours));

  // Sorted so the same picture always gets the same table.
  std::vector<QRgb> colours = set.colours();
  std::sort(colours.begin(), colours.end());
  set.renumber(colours);
  QImage out(w, h, QImage::Format_Indexed8);
  if (out.isNull()) return {};
  QList<QRgb> table;
  for (QRgb c : colours)
    table.append(c | 0xff000000);
  out.setColorTable(table);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    uchar* dst = out.scanLine(y);
    for (int x = 0; x < w; ++x)
      dst[x] = set.indexOf(row[x] & kRgbMask);
  }
  return out;
}

}  // namespace lumora::imaging
