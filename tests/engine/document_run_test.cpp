// One-document runs: every source into one PDF, multi-page TIFF or animated GIF.
#include "engine/image_manager.h"

#include "imaging/document_writer.h"
#include "run_fixtures.h"
#include "scripted_observer.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::FilesIn;
using test::TScriptedObserver;

// Pages of a PDF as poppler counts them; -1 when it cannot read the file.
int PdfPages(const QString& Path) {
  // Runs poppler's pdfinfo and reads its "Pages:" line; a tool that fails to start, runs past 30
  // seconds or exits non-zero gives -1, as does output without that line.
  QProcess P;
  P.start(QStringLiteral("pdfinfo"), {Path});
  if (!P.waitForFinished(30000) || P.exitCode() != 0) return -1;
  const auto Match =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(P.readAll()));
  return Match.hasMatch() ? Match.captured(1).toInt() : -1;
}

// The tests here share four gradient PNGs in a temporary folder, an empty "out" folder for the
// documents, one manager and one scripted observer.
class DocumentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sizes 60, 70, 80 and 90 by 40 tell the pages apart; Sources keeps write order, which is the
    // order the jobs receive.
    for (int I = 0; I < 4; ++I)
      Sources << test::WritePicture(Dir.filePath(QStringLiteral("s%1.png").arg(I)),
                                    test::Gradient({60 + 10 * I, 40}, I));
    // The output folder must exist, since a folder that cannot be reached is a separate error case
    // below.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("out")));
    Folder = Dir.filePath(QStringLiteral("out"));
    // Two workers for every run in these tests.
    Manager.SetWorkerCount(2);
  }
  QString InFolder(const QString& Name) const { return Folder + QLatin1Char('/') + Name; }

  // Declared first, so it is destroyed after the members that hold paths into it.
  QTemporaryDir Dir;
  QStringList Sources;
  QString Folder;
  TKtImageManager Manager;
  TScriptedObserver Observer;
};

// Total and Converted count the one document, while the progress bar has one step per source.
TEST_F(DocumentRunTest, AllSourcesBecomePagesOfOnePdf) {
  const TConvertReturnInfo R = Manager.ConvertImages(
      test::OneDocumentJob(Sources, Folder, QStringLiteral("album"), ifPdf), Observer);
  EXPECT_EQ(R.Total, 1);
  EXPECT_EQ(R.Converted, 1);
  EXPECT_EQ(PdfPages(InFolder(QStringLiteral("album.pdf"))), 4);
  EXPECT_EQ(Observer.ProgressMaximum, 4);
  EXPECT_EQ(Observer.Steps, 4);
  EXPECT_EQ(FilesIn(Folder), QStringList{QStringLiteral("album.pdf")});
}

// An existing 3-byte doc.pdf meets each same-name answer: only Overwrite replaces it, Rename puts
// a two-page doc_001.pdf beside it, and Skip and Cancel leave Total at 0.
TEST_F(DocumentRunTest, ExistingDocumentFollowsTheSameNameAnswer) {
  struct Case {
    const char* Name;
    TSameNameAnswer Answer;
    int Total;
    QStringList Files;
  };
  for (const Case& C : {Case{"rename", TSameNameAnswer::snRename, 1, {"doc.pdf", "doc_001.pdf"}},
                        Case{"overwrite", TSameNameAnswer::snOverwrite, 1, {"doc.pdf"}},
                        Case{"skip", TSameNameAnswer::snSkip, 0, {"doc.pdf"}},
                        Case{"cancel", TSameNameAnswer::snCancel, 0, {"doc.pdf"}}}) {
    SCOPED_TRACE(C.Name);
    // A fresh folder per answer keeps one case's files out of the next.
    QTemporaryDir Out;
    const QString Existing = Out.filePath(QStringLiteral("doc.pdf"));
    {
      QFile F(Existing);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write("old");
    }
    TScriptedObserver Asked;
    Asked.SameNameAnswer = C.Answer;
    const TConvertReturnInfo R = Manager.ConvertImages(
        test::OneDocumentJob(Sources.mid(0, 2), Out.path(), QStringLiteral("doc"), ifPdf), Asked);
    EXPECT_EQ(R.Total, C.Total);
    EXPECT_EQ(FilesIn(Out.path()), C.Files);
    ASSERT_EQ(Asked.SameNameAsked.size(), 1);
    EXPECT_TRUE(Asked.SameNameAsked[0].startsWith(QStringLiteral("The file already exists|")));
    const bool Replaced = C.Answer == TSameNameAnswer::snOverwrite;
    // A size of exactly 3 bytes identifies the old file without parsing it.
    EXPECT_EQ(QFileInfo(Existing).size() == 3, !Replaced)
        << "the old file is kept unless overwritten";
    if (C.Answer == TSameNameAnswer::snRename) {
      EXPECT_EQ(PdfPages(Out.filePath(QStringLiteral("doc_001.pdf"))), 2);
    }
  }
}

// Cancelling after two steps keeps a two-page c.pdf, counted once in Converted, while Total is 0.
TEST_F(DocumentRunTest, CancelKeepsThePagesSoFarAndReportsNoTotal) {
  Observer.CancelAfterSteps = 2;
  const TConvertReturnInfo R = Manager.ConvertImages(
      test::OneDocumentJob(Sources, Folder, QStringLiteral("c"), ifPdf), Observer);
  EXPECT_EQ(R.Total, 0) << "the caller shows no completion message";
  EXPECT_EQ(R.Converted, 1);
  EXPECT_EQ(PdfPages(InFolder(QStringLiteral("c.pdf"))), 2);
  EXPECT_EQ(FilesIn(Folder), QStringList{QStringLiteral("c.pdf")});
}

// The empty name is refused with one message before anything is written.
TEST_F(DocumentRunTest, EmptyNameIsRefused) {
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::OneDocumentJob(Sources, Folder, QString(), ifPdf), Observer);
  EXPECT_EQ(R.Total, 0);
  EXPECT_EQ(Observer.Texts(), QStringList{QStringLiteral("File name can't be empty")});
  EXPECT_TRUE(FilesIn(Folder).isEmpty());
}

// The message joins "Can not create file:" to the full path with no space between.
TEST_F(DocumentRunTest, DocumentThatCannotBeCreatedIsReported) {
  const QString Missing = Dir.filePath(QStringLiteral("no/such/folder"));
  const TConvertReturnInfo R = Manager.ConvertImages(
      test::OneDocumentJob(Sources, Missing, QStringLiteral("d"), ifPdf), Observer);
  EXPECT_EQ(R.Converted, 0);
  EXPECT_EQ(Observer.Texts(), QStringList{QStringLiteral("Can not create file:") + Missing +
                                          QStringLiteral("/d.pdf")});
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The second frame, a 10x10 blue square, lands in the middle of the 30x20 canvas at (30-10)/2 = 10
// and (20-10)/2 = 5, with white filling the rest.
TEST_F(DocumentRunTest, AnimatedGifFramesAreCentredOnTheLargestCanvas) {
  const QString Wide = test::WritePicture(Dir.filePath(QStringLiteral("wide.png")),
                                          test::Solid({30, 20}, qRgb(255, 0, 0)));
  const QString Small = test::WritePicture(Dir.filePath(QStringLiteral("small.png")),
                                           test::Solid({10, 10}, qRgb(0, 0, 255)));
  TConvertInfo Job = test::OneDocumentJob({Wide, Small}, Folder, QStringLiteral("anim"), ifGif);
  // The convert command stores the largest output size here.
  Job.PSizeInfo = std::make_shared<TResizeInfo>();
  Job.PSizeInfo->Width = 30;
  Job.PSizeInfo->Height = 20;
  EXPECT_EQ(Manager.ConvertImages(Job, Observer).Converted, 1);
  const QString Path = InFolder(QStringLiteral("anim.gif"));
  auto Info = imaging::readInfo(Path);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->pageCount, 2);
  auto Second = imaging::readImage(Path, 1);
  ASSERT_TRUE(Second);
  const QImage Frame = Second->pixels.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(Frame.size(), QSize(30, 20));
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 30; ++X) {
      const bool Inside = X >= 10 && X < 20 && Y >= 5 && Y < 15;
      ASSERT_EQ(Frame.pixel(X, Y), Inside ? qRgb(0, 0, 255) : qRgb(255, 255, 255)) << X << "," << Y;
    }
}

// Three TIFF pages plus one PNG give four output pages, the last being Sources[0] at 60x40, yet
// the bar steps only twice.
TEST_F(DocumentRunTest, PagedSourcesAddEveryPageToATiff) {
  const QString Pages =
      test::WriteTiffPages(Dir.filePath(QStringLiteral("pages.tif")), {{10, 5}, {11, 5}, {12, 5}});
  const TConvertReturnInfo R = Manager.ConvertImages(
      test::OneDocumentJob({Pages, Sources[0]}, Folder, QStringLiteral("all"), ifTiff), Observer);
  EXPECT_EQ(R.Converted, 1);
  auto Info = imaging::readInfo(InFolder(QStringLiteral("all.tif")));
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->pageCount, 4);
  auto Last = imaging::readImage(InFolder(QStringLiteral("all.tif")), 3);
  ASSERT_TRUE(Last);
  EXPECT_EQ(Last->pixels.size(), QSize(60, 40));
  EXPECT_EQ(Observer.Steps, 2) << "one step per source";
}

// A three-frame GIF converted to a single PNG target gives one file per frame, the later ones
// adding (1) and (2) before the extension; the middle pixel's colour identifies each frame.
TEST_F(DocumentRunTest, FramesOfAGifSourceBecomeFilesOfTheirOwn) {
  // Three frames, each a different colour, read in one pass and written as g.jpg, g(1), g(2).
  const QString Animation = Dir.filePath(QStringLiteral("frames.gif"));
  {
    // The source animation is built with the same document writer and closed before the run reads
    // it.
    auto Writer = imaging::DocumentWriter::open(Animation);
    ASSERT_TRUE(Writer);
    for (QRgb Colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
      ASSERT_TRUE(Writer.value()->append(test::Solid({16, 16}, Colour), imaging::TIOParamsVals{}));
    ASSERT_TRUE(Writer.value()->close());
  }
  const QString Target = InFolder(QStringLiteral("g.png"));
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::EachImageJob({Animation}, {Target}, ifPng), Observer);
  EXPECT_EQ(R.Converted, 1);
  const QStringList Names{QStringLiteral("g.png"), QStringLiteral("g(1).png"),
                          QStringLiteral("g(2).png")};
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  for (int I = 0; I < 3; ++I) {
    auto Frame = imaging::readImage(InFolder(Names[I]));
    ASSERT_TRUE(Frame) << I;
    EXPECT_EQ(Frame->pixels.pixel(8, 8), Colours[I]) << I;
  }
}

}  // namespace
}  // namespace lumora
