// Watermarks through the conversion run: every worker stamps with its own layers, each image
// gets its own text line, and the result does not depend on the number of workers.
#include "engine/image_manager.h"

#include "run_fixtures.h"
#include "scripted_observer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora {
namespace {

QByteArray Bytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Pixels of the picture that are no longer the white they were.
int Marked(const QString& Path) {
  auto Read = imaging::readImage(Path);
  if (!Read) return -1;
  const QImage Image = Read->pixels.convertToFormat(QImage::Format_RGB32);
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Count += Image.pixel(X, Y) != qRgb(255, 255, 255);
  return Count;
}

TEST(RunWatermark, EachImageGetsItsOwnLineWhateverTheWorkers) {
  QTemporaryDir Dir;
  QStringList Sources;
  for (int I = 0; I < 4; ++I)
    Sources << test::WritePicture(Dir.filePath(QStringLiteral("w%1.png").arg(I)),
                                  test::Solid({200, 100}, qRgb(255, 255, 255)));
  auto Text = std::make_shared<TTextWatermarkInfo>();
  Text->TextInfo.Text = {QStringLiteral("{Counter}")};
  Text->TextInfo.FontName = QStringLiteral("Arial");
  Text->TextInfo.EdgeEnable = false;
  // One line per source, as the convert command expands them; longer lines mark more pixels.
  Text->TextInfo.WarterMarkList = {{"I"}, {"II"}, {"IIII"}, {"IIIIIIII"}};
  Text->Align = {amTopLeft, 0, 0};
  Text->Scale = 20;
  Text->Opacity = 100;
  TConvertInfo Job = test::EachImageJob(Sources, {}, ifPng);
  Job.PWMInfo = std::make_shared<TWatermarkInfo>();
  Job.PWMInfo->TwmInfo = Text;

  QTemporaryDir One, Many;
  for (const auto& [Folder, Workers] : {std::pair{&One, 1}, std::pair{&Many, 3}}) {
    Job.DesFiles.clear();
    for (int I = 0; I < Sources.size(); ++I)
      Job.DesFiles << Folder->filePath(QStringLiteral("w%1.png").arg(I));
    TKtImageManager Manager;
    Manager.SetWorkerCount(Workers);
    test::TScriptedObserver Observer;
    EXPECT_EQ(Manager.ConvertImages(Job, Observer).Converted, 4);
  }
  int Previous = 0;
  for (int I = 0; I < Sources.size(); ++I) {
    const QString Name = QStringLiteral("w%1.png").arg(I);
    EXPECT_EQ(Bytes(One.filePath(Name)), Bytes(Many.filePath(Name))) << I;
    const int Count = Marked(One.filePath(Name));
    EXPECT_GT(Count, Previous) << "image " << I << " shows its own, longer line";
    Previous = Count;
  }
  EXPECT_EQ(Text->TextInfo.Count, 0) << "the caller's record is not touched by the workers";
}

}  // namespace
}  // namespace lumora
