// Sources and jobs for the conversion run's tests: small pictures written to a temporary folder
// and jobs as the convert command builds them.
#pragma once

#include "base/records.h"
#include "imaging/registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <vector>

namespace lumora::test {

inline QImage Solid(QSize Size, QRgb Colour) {
  QImage Image(Size, QImage::Format_RGB32);
  Image.fill(Colour);
  return Image;
}

// A picture with a gradient, so that encoders and resamplers have something to work on.
inline QImage Gradient(QSize Size, int Seed = 0) {
  QImage Image(Size, QImage::Format_RGB32);
  for (int Y = 0; Y < Size.height(); ++Y)
    for (int X = 0; X < Size.width(); ++X)
      Image.setPixel(X, Y, qRgb((X * 7 + Seed) & 0xFF, (Y * 5 + Seed * 3) & 0xFF, (X + Y) & 0xFF));
  return Image;
}

inline QString WritePicture(const QString& Path, const QImage& Picture) {
  auto Written = imaging::writeImage(Path, Picture, imaging::TIOParamsVals{});
  EXPECT_TRUE(Written) << (Written ? "" : Written.error().message.toStdString());
  return Path;
}

// A TIFF whose page p is Sizes[p], written with libtiff.
inline QString WriteTiffPages(const QString& Path, const std::vector<QSize>& Sizes) {
  TIFF* Tif = TIFFOpen(QFile::encodeName(Path).constData(), "w");
  EXPECT_NE(Tif, nullptr);
  for (const QSize& Size : Sizes) {
    TIFFSetField(Tif, TIFFTAG_IMAGEWIDTH, Size.width());
    TIFFSetField(Tif, TIFFTAG_IMAGELENGTH, Size.height());
    TIFFSetField(Tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(Tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(Tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(Tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(Tif, TIFFTAG_ROWSPERSTRIP, Size.height());
    std::vector<unsigned char> Row(size_t(Size.width()) * 3, 0x80);
    for (int Y = 0; Y < Size.height(); ++Y)
      TIFFWriteScanline(Tif, Row.data(), uint32_t(Y), 0);
    TIFFWriteDirectory(Tif);
  }
  TIFFClose(Tif);
  return Path;
}

// A job writing each source to its own output in Format (default records).
inline TConvertInfo EachImageJob(const QStringList& Sources, const QStringList& Outputs,
                                 TImageFormat Format = ifJpg) {
  TConvertInfo Job;
  Job.Format = Format;
  Job.SrcFiles = Sources;
  Job.DesFiles = Outputs;
  Job.ImageCount = int(Sources.size());
  Job.PFormatInfo = std::make_shared<TFormatInfo>();
  // The variant's index is the format.
  switch (Format) {
    case ifPng:
      *Job.PFormatInfo = TPngFormatInfo{};
      break;
    case ifIco:
      *Job.PFormatInfo = TIcoFormatInfo{};
      break;
    case ifTiff:
      *Job.PFormatInfo = TTiffFormatInfo{};
      break;
    case ifPdf:
      *Job.PFormatInfo = TPdfFormatInfo{};
      break;
    case ifGif:
      *Job.PFormatInfo = TGifFormatInfo{};
      break;
    default:
      *Job.PFormatInfo = TJpgFormatInfo{};
      break;
  }
  return Job;
}

inline TConvertInfo OneDocumentJob(const QStringList& Sources, const QString& Folder,
                                   const QString& Name, TImageFormat Format) {
  TConvertInfo Job = EachImageJob(Sources, {}, Format);
  Job.InOneDoc = true;
  Job.DesFolder = Folder;
  Job.EdtName = Name;
  return Job;
}

inline std::shared_ptr<TResizeInfo> Stretch(int Width, int Height) {
  auto Info = std::make_shared<TResizeInfo>();
  Info->ResizeType = rtBySize;
  TResizeBySizeInfo S;
  S.Width = float(Width);
  S.Height = float(Height);
  S.Rule = 1;
  Info->PInfo = std::make_shared<TResizeSubInfo>(S);
  return Info;
}

// Files of a folder, hidden ones included (a left-over temporary file shows up here).
inline QStringList FilesIn(const QString& Folder) {
  return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace lumora::test
