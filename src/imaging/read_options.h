// How a caller steers one decode: a size it will reduce to anyway, an abort flag polled while
// decoding, progress reports and the pixel limit that guards against hostile dimensions.
#pragma once

#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>

namespace lumora::imaging {

inline constexpr std::int64_t kDefaultPixelLimit = 400'000'000;

struct ReadOptions {
  // The decoder may deliver fewer pixels as long as both sides stay at least this large
  // (measured upright). An empty size asks for full resolution.
  QSize reduceTo;
  // Polled during decoding; when it turns true the read ends with ErrorKind::Aborted.
  const std::atomic<bool>* abort = nullptr;
  // Called with 0..100 from the decoding thread.
  std::function<void(int percent)> progress;
  // Images with more pixels than this are refused with ErrorKind::TooLarge.
  std::int64_t pixelLimit = kDefaultPixelLimit;

  bool aborted() const { return abort && abort->load(std::memory_order_relaxed); }
  void report(int percent) const {
    if (progress) progress(percent);
  }
};

}  // namespace lumora::imaging
