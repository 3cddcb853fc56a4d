// One-document runs: every source into one PDF, multi-page TIFF or animated GIF.
#include "engine/image_manager.h"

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
  QProcess P;
  P.start(QStringLiteral("pdfinfo"), {Path});
  if (!P.waitForFinished(30000) || P.exitCode() != 0) return -1;
  const auto Match =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(P.readAll()));
  return Match.hasMatch() ? Match.captured(1).toInt() : -1;
}

class DocumentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int I = 0; I < 4; ++I)
      Sources << test::WritePicture(Dir.filePath(QStringLiteral("s%1.png").arg(I)),
                                    test::Gradient({60 + 10 * I, 40}, I));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("out")));
    Folder = Dir.filePath(QStringLiteral("out"));
    Manager.SetWorkerCount(2);
  }
  QString InFolder(const QString& Name) const { return Folder + QLatin1Char('/') + Name; }

  QTemporaryDir Dir;
  QStringList Sources;
  QString Folder;
  TKtImageManager Manager;
  TScriptedObserver Observer;
};

TEST_F(DocumentRunTest, AllSourcesBecomePagesOfOnePdf) {
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::OneDocumentJob(Sources, Folder, QStringLiteral("album"), ifPdf), Observer);
  EXPECT_EQ(R.Total, 1);
  EXPECT_EQ(R.Converted, 1);
  EXPECT_EQ(PdfPages(InFolder(QStringLiteral("album.pdf"))), 4);
  EXPECT_EQ(Observer.ProgressMaximum, 4);
  EXPECT_EQ(Observer.Steps, 4);
  EXPECT_EQ(FilesIn(Folder), QStringList{QStringLiteral("album.pdf")});
}

TEST_F(DocumentRunTest, ExistingDocumentFollowsTheSameNameAnswer) {
  struct Case {
    const char* Name;
    TSameNameAnswer Answer;
    int Total;
    QStringList Files;
  };
  for (const Case& C :
       {Case{"rename", TSameNameAnswer::snRename, 1, {"doc.pdf", "doc_001.pdf"}},
        Case{"overwrite", TSameNameAnswer::snOverwrite, 1, {"doc.pdf"}},
        Case{"skip", TSameNameAnswer::snSkip, 0, {"doc.pdf"}},
        Case{"cancel", TSameNameAnswer::snCancel, 0, {"doc.pdf"}}}) {
    SCOPED_TRACE(C.Name);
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
    EXPECT_EQ(QFileInfo(Existing).size() == 3, !Replaced) << "the old file is kept unless overwritten";
    if (C.Answer == TSameNameAnswer::snRename) {
      EXPECT_EQ(PdfPages(Out.filePath(QStringLiteral("doc_001.pdf"))), 2);
    }
  }
}

TEST_F(DocumentRunTest, CancelKeepsThePagesSoFarAndReportsNoTotal) {
  Observer.CancelAfterSteps = 2;
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::OneDocumentJob(Sources, Folder, QStringLiteral("c"), ifPdf), Observer);
  EXPECT_EQ(R.Total, 0) << "the caller shows no completion message";
  EXPECT_EQ(R.Converted, 1);
  EXPECT_EQ(PdfPages(InFolder(QStringLiteral("c.pdf"))), 2);
  EXPECT_EQ(FilesIn(Folder), QStringList{QStringLiteral("c.pdf")});
}

TEST_F(DocumentRunTest, EmptyNameIsRefused) {
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::OneDocumentJob(Sources, Folder, QString(), ifPdf), Observer);
  EXPECT_EQ(R.Total, 0);
  EXPECT_EQ(Observer.Texts(), QStringList{QStringLiteral("File name can't be empty")});
  EXPECT_TRUE(FilesIn(Folder).isEmpty());
}

TEST_F(DocumentRunTest, DocumentThatCannotBeCreatedIsReported) {
  const QString Missing = Dir.filePath(QStringLiteral("no/such/folder"));
  const TConvertReturnInfo R =
      Manager.ConvertImages(test::OneDocumentJob(Sources, Missing, QStringLiteral("d"), ifPdf), Observer);
  EXPECT_EQ(R.Converted, 0);
  EXPECT_EQ(Observer.Texts(),
            QStringList{QStringLiteral("Can not create file:") + Missing + QStringLiteral("/d.pdf")});
}

}  // namespace
}  // namespace lumora
