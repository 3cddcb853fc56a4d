// Settings records and pictures for the geometry tests.
#pragma once

#include "base/records.h"

#include <QImage>
#include <QRgb>

#include <memory>

namespace lumora::test {

inline std::shared_ptr<TResizeInfo> SizeInfo(const TResizeBySizeInfo& Size) {
  auto Info = std::make_shared<TResizeInfo>();
  Info->ResizeType = rtBySize;
  Info->PInfo = std::make_shared<TResizeSubInfo>(Size);
  return Info;
}

// A pixel box with the given rule; the other fields as the panel starts.
inline std::shared_ptr<TResizeInfo> Box(float W, float H, int Rule = 0, int Mode = 0,
                                        bool Switch = false) {
  TResizeBySizeInfo Size;
  Size.Width = W;
  Size.Height = H;
  Size.Resolution = 300;
  Size.Rule = static_cast<std::uint8_t>(Rule);
  Size.Mode = static_cast<std::uint8_t>(Mode);
  Size.Switch = Switch;
  return SizeInfo(Size);
}

inline std::shared_ptr<TResizeInfo> Percent(int Value, int Filter = 1) {
  auto Info = std::make_shared<TResizeInfo>();
  Info->ResizeType = rtByPercent;
  Info->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{Value, Filter});
  return Info;
}

inline std::shared_ptr<TBorderInfo> Border(int Left, int Right, int Top, int Bottom, int Method = 0,
                                           bool Apply = true, TColor Color = 0) {
  auto Info = std::make_shared<TBorderInfo>();
  Info->Left = Left;
  Info->Right = Right;
  Info->Top = Top;
  Info->Bottom = Bottom;
  Info->BorderMethod = Method;
  Info->ApplyBorder = Apply;
  Info->Color = Color;
  return Info;
}

// Every pixel distinct (for pictures up to 256 x 256), so a shifted or mirrored cut shows.
inline QImage CodedPicture(int W, int H, QImage::Format Format = QImage::Format_RGB32) {
  QImage Picture(W, H, Format);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Picture.setPixel(X, Y, qRgb(X % 256, Y % 256, (X * 7 + Y) % 256));
  return Picture;
}

inline QImage SolidPicture(int W, int H, QRgb Colour) {
  QImage Picture(W, H, QImage::Format_RGB32);
  Picture.fill(Colour);
  return Picture;
}

}  // namespace lumora::test
