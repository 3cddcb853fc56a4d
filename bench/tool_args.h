// Small pieces the command-line bench tools share: the WIDTHxHEIGHT argument and stage timing.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace lumora::bench {

inline std::optional<QSize> parseSize(const char* text) {
  const QStringList parts = QString::fromLocal8Bit(text).split(QLatin1Char('x'));
  if (parts.size() != 2) return std::nullopt;
  bool okW = false, okH = false;
  const QSize size(parts[0].toInt(&okW), parts[1].toInt(&okH));
  if (!okW || !okH || size.width() < 1 || size.height() < 1) return std::nullopt;
  return size;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace lumora::bench
