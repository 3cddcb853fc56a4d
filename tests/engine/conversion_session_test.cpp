// The conversion session: every step between a front end's settings and the first write, and the
// job a stored profile makes by mini mode's rules.
#include "engine/conversion_session.h"

#include "base/format_table.h"
#include "engine/run_messages.h"
#include "geometry/output_name.h"
#include "run_fixtures.h"
#include "scripted_observer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::FilesIn;
using test::Gradient;
using test::WritePicture;

// The run's observer that also answers the naming questions, as the window's and the command
// line's do.
class TSessionObserver : public test::TScriptedObserver, public TConvertAsker {
 public:
  // The answer returned for every same-name question from the conversion asker; rename unless a
  // test sets another.
  TSameNameAnswer ListAnswer = TSameNameAnswer::snRename;
  // Records each question put to the asker as tip, a vertical bar, then the path, so tests can
  // count and compare the questions.
  QStringList ListAsked;

  // Both base classes declare ShowMessage; this single override sends messages from the asker side
  // into the scripted observer too, so Observer.Messages and Texts() hold every message the
  // session shows, whichever interface it went through.
  TModalResult ShowMessage(TMsgDlgType Type, TMsgDlgButtons Buttons, const QString& Text) override {
    return TScriptedObserver::ShowMessage(Type, Buttons, Text);
  }
  using TScriptedObserver::AskSameName;
  // Always sets ApplyToAll, so one answer settles every later clash in the same plan; this is why
  // a cancelling test sees exactly one question.
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path, bool& ApplyToAll) override {
    ListAsked << Tip + QLatin1Char('|') + Path;
    ApplyToAll = true;
    return ListAnswer;
  }
};

// Engine and Observer are declared before Session so they are built before the session that takes
// them; the observer serves both as the run's observer and as its asker.
class ConversionSessionTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TKtImageManager Engine;
  TSessionObserver Observer;
  TConversionSession Session{Engine, Observer, Observer};

  // Every test in this fixture plans and runs with two workers on the engine.
  void SetUp() override { Engine.SetWorkerCount(2); }
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  // Creates the picture's parent folders first, so names such as "sub/b.png" can be written, then
  // returns the path WritePicture gives for a gradient of the given size.
  QString Picture(const QString& Name, QSize Size = QSize(24, 16)) {
    QDir().mkpath(QFileInfo(Path(Name)).path());
    return WritePicture(Path(Name), Gradient(Size));
  }
  // Leaves an empty file at the name, creating folders first; the temporary QFile closes it when
  // the statement ends.
  void Touch(const QString& Name) {
    QDir().mkpath(QFileInfo(Path(Name)).path());
    QFile(Path(Name)).open(QIODevice::WriteOnly);
  }
  // Settings as the window hands them over: PNG, the "Original Name" preset.
  TConversionSettings Settings(const QStringList& Sources, const QString& Folder) {
    TConversionSettings S;
    S.Job.SrcFiles = Sources;
    S.Job.DesFolder = Folder;
    S.Job.Format = ifPng;
    S.Job.PFormatInfo = std::make_shared<TFormatInfo>(TPngFormatInfo{});
    // The preset index and its pattern are set together, so the name pattern always matches the
    // chosen preset.
    S.Job.PreNameIdx = rpOriginalName;
    S.Job.EdtName = RenamePresetPattern(rpOriginalName);
    return S;
  }
  // A TIFF job that puts all sources into one document; here EdtName is the document's base name
  // rather than a per-file pattern.
  TConversionSettings Document(const QStringList& Sources, const QString& Name) {
    TConversionSettings S = Settings(Sources, Path("out"));
    S.Job.Format = ifTiff;
    S.Job.PFormatInfo = std::make_shared<TFormatInfo>(TTiffFormatInfo{.Compression = 5});
    S.Job.InOneDoc = true;
    S.Job.EdtName = Name;
    return S;
  }
};

// The observer has no scripted answers here, so the question about the missing "out" folder takes
// its default reply, and the plan creates the folder.
TEST_F(ConversionSessionTest, PlansCreatesTheFolderAndRuns) {
  const QStringList Sources = {Picture("a.png"), Picture("sub/b.png")};
  ASSERT_EQ(Session.Plan(Settings(Sources, Path("out"))), TPlanResult::Ready);
  // The missing folder was asked about and created.
  EXPECT_EQ(Observer.Texts(), QStringList{convert_messages::DestinationMissing()});
  // Under "Original Name" the source's subfolder is dropped: sub/b.png is planned as out/b.png.
  EXPECT_EQ(Session.PlannedOutputs(), QStringList({Path("out/a.png"), Path("out/b.png")}));
  EXPECT_EQ(Session.PlannedFileCount(), 2);
  EXPECT_TRUE(FilesIn(Path("out")).isEmpty());  // nothing written before the run

  // Only Run writes files; the plan above only named them.
  const TConvertReturnInfo Result = Session.Run();
  EXPECT_EQ(Result.Converted, 2);
  EXPECT_EQ(Result.Total, 2);
  EXPECT_EQ(FilesIn(Path("out")), QStringList({"a.png", "b.png"}));
}

TEST_F(ConversionSessionTest, DestinationRefusalsPlanNothing) {
  const QStringList Sources = {Picture("a.png")};
  struct Case {
    const char* Name;
    QString Folder;
    std::deque<TModalResult> Answers;
    QString Message;
  };
  // A regular file called "file" means "file/below" can never be created as a folder.
  QFile(Path("file")).open(QIODevice::WriteOnly);
  const Case Cases[] = {
      {"empty", QStringLiteral("  "), {}, convert_messages::DestinationEmpty()},
      {"declined", Path("new"), {TModalResult::mrNo}, convert_messages::DestinationMissing()},
      {"not creatable",
       Path("file/below"),
       {TModalResult::mrYes},
       convert_messages::DestinationCreateFailed()},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The observer is shared by all cases, so its messages and answers are reset before each plan.
    Observer.Messages.clear();
    Observer.Answers = C.Answers;
    EXPECT_EQ(Session.Plan(Settings(Sources, C.Folder)), TPlanResult::Refused);
    ASSERT_FALSE(Observer.Messages.empty());
    EXPECT_EQ(Observer.Messages.back().Text, C.Message);
    // A refused plan leaves nothing to run, including nothing left over from the case before.
    EXPECT_EQ(Session.Run().Total, 0);
  }
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
}

TEST_F(ConversionSessionTest, ADryRunPlansIntoAMissingFolderWithoutCreatingIt) {
  const QStringList Sources = {Picture("a.png"), Picture("b.png")};
  // The second argument asks for a dry run: outputs are planned, but the folder is neither asked
  // about nor created.
  ASSERT_EQ(Session.Plan(Settings(Sources, Path("later")), true), TPlanResult::Ready);
  EXPECT_TRUE(Observer.Messages.empty());
  EXPECT_EQ(Session.PlannedOutputs(), QStringList({Path("later/a.png"), Path("later/b.png")}));
  EXPECT_FALSE(QFileInfo::exists(Path("later")));
}

TEST_F(ConversionSessionTest, NoSourcesNeedNoFolder) {
  // With no sources the destination is never checked, so the folder's absence raises no message.
  ASSERT_EQ(Session.Plan(Settings({}, Path("never"))), TPlanResult::Ready);
  EXPECT_TRUE(Observer.Messages.empty());
  EXPECT_EQ(Session.Run().Total, 0);
  EXPECT_FALSE(QFileInfo::exists(Path("never")));
}

TEST_F(ConversionSessionTest, CancelAtANameClashRunsNothing) {
  // Both sources are named a.png, so their outputs clash inside the list; the scripted answer
  // cancels.
  const QStringList Sources = {Picture("a.png"), Picture("sub/a.png")};
  QDir().mkpath(Path("out"));
  Observer.ListAnswer = TSameNameAnswer::snCancel;
  EXPECT_EQ(Session.Plan(Settings(Sources, Path("out"))), TPlanResult::Cancelled);
  EXPECT_EQ(Observer.ListAsked.size(), 1);
  // After a cancel the list still has one entry per source, each a skip, so nothing is written.
  EXPECT_EQ(Session.PlannedOutputs(), QStringList({kSkipOutput, kSkipOutput}));
  EXPECT_EQ(Session.Run().Total, 0);
  EXPECT_TRUE(FilesIn(Path("out")).isEmpty());
}

TEST_F(ConversionSessionTest, AMissingSourceIsAskedAboutBeforeTheRunAndLeftOut) {
  QDir().mkpath(Path("out"));
  const QStringList Sources = {Picture("a.png"), Path("gone.png"), Picture("c.png")};
  ASSERT_EQ(Session.Plan(Settings(Sources, Path("out"))), TPlanResult::Ready);
  // The missing source raises a single message before the run; its slot holds kSkipOutput and is
  // not counted in PlannedFileCount.
  EXPECT_EQ(Observer.Texts(), QStringList{run_messages::MissingBeforeRun()});
  EXPECT_EQ(Session.PlannedOutputs(),
            QStringList({Path("out/a.png"), kSkipOutput, Path("out/c.png")}));
  EXPECT_EQ(Session.PlannedFileCount(), 2);
  EXPECT_EQ(Session.Run().Converted, 2);
  EXPECT_EQ(FilesIn(Path("out")), QStringList({"a.png", "c.png"}));
}

TEST_F(ConversionSessionTest, OneDocumentIsSettledBeforeTheRun) {
  QDir().mkpath(Path("out"));
  // An existing pages.tif makes the plan ask the observer's other same-name question, which the
  // scripted SameNameAnswer answers with rename.
  Touch("out/pages.tif");
  const QStringList Sources = {Picture("a.png"), Path("gone.png"), Picture("b.png")};
  Observer.SameNameAnswer = TSameNameAnswer::snRename;
  ASSERT_EQ(Session.Plan(Document(Sources, "pages")), TPlanResult::Ready);
  ASSERT_EQ(Observer.SameNameAsked.size(), 1);
  // Every source that goes in shows the document; the missing one is left out.
  const QString Renamed = Path("out/pages_001.tif");
  // Each source going into the document maps to the same renamed path, so PlannedFileCount is one,
  // not the number of sources.
  EXPECT_EQ(Session.PlannedOutputs(), QStringList({Renamed, kSkipOutput, Renamed}));
  EXPECT_EQ(Session.PlannedFileCount(), 1);
  EXPECT_EQ(Session.Run().Converted, 1);
  EXPECT_EQ(FilesIn(Path("out")), QStringList({"pages.tif", "pages_001.tif"}));
  const auto Info = imaging::readInfo(Renamed);
  ASSERT_TRUE(Info);
  // Two pages: the two sources that exist, with the missing one left out.
  EXPECT_EQ(Info.value().pageCount, 2);
}

TEST_F(ConversionSessionTest, ADocumentNameIsCutToTheRoomTheFolderLeaves) {
  // The dry run lets this plan run with no "out" folder; the 300-character name is cut so that
  // folder length plus name length equals kMaxOutputPath.
  const QString Long(300, u'n');
  ASSERT_EQ(Session.Plan(Document({Picture("a.png")}, Long), true), TPlanResult::Ready);
  EXPECT_EQ(Session.Job().EdtName.size(), kMaxOutputPath - Path("out").size());
}

TEST_F(ConversionSessionTest, FirstFreeNamesAskNothingAndCreateTheFolder) {
  // a.png and a_1.png are taken, so FirstFree gives the first source a_2.png; b.png is free and
  // keeps its name.
  Touch("out/a.png");
  Touch("out/a_1.png");
  Touch("out/Untitled.png");
  TConversionSettings Each = Settings({Picture("a.png"), Picture("b.png")}, Path("out"));
  Each.Naming = TNamingRule::FirstFree;
  ASSERT_EQ(Session.Plan(Each), TPlanResult::Ready);
  EXPECT_EQ(Session.PlannedOutputs(), QStringList({Path("out/a_2.png"), Path("out/b.png")}));
  EXPECT_TRUE(Observer.ListAsked.isEmpty());

  // An empty document name becomes "Untitled"; Untitled.pdf already exists in the new folder, so
  // FirstFree picks Untitled_1 without asking.
  TConversionSettings One = Document({Picture("c.png")}, QString());
  One.Job.Format = ifPdf;
  One.Job.PFormatInfo = std::make_shared<TFormatInfo>(TPdfFormatInfo{});
  One.Job.DesFolder = Path("fresh");
  One.Naming = TNamingRule::FirstFree;
  Touch("fresh/Untitled.pdf");
  ASSERT_EQ(Session.Plan(One), TPlanResult::Ready);
  EXPECT_EQ(Session.Job().EdtName, "Untitled_1");
  EXPECT_TRUE(Observer.SameNameAsked.isEmpty());

  // Sources of one name from two folders are not written over each other.
  const QString Twin = Picture("elsewhere/a.png");
  // The first a.png takes a_2, then its twin from "elsewhere" takes a_3, since a_2 is already
  // claimed within the same list.
  TConversionSettings Twins = Settings({Picture("a.png"), Twin, Picture("b.png")}, Path("out"));
  Twins.Naming = TNamingRule::FirstFree;
  ASSERT_EQ(Session.Plan(Twins), TPlanResult::Ready);
  EXPECT_EQ(Session.PlannedOutputs(),
            QStringList({Path("out/a_2.png"), Path("out/a_3.png"), Path("out/b.png")}));

  // A missing folder is made without a question.
  Each.Job.DesFolder = Path("made");
  ASSERT_EQ(Session.Plan(Each), TPlanResult::Ready);
  EXPECT_TRUE(QFileInfo(Path("made")).isDir());
  EXPECT_TRUE(Observer.Messages.empty());
}

// Builds a stored profile and checks the job SettingsFromProfile derives from it under mini mode.
TEST(ConversionSessionProfile, MiniModeRulesMakeTheJob) {
  TProfile Profile;
  Profile.Format = ifPdf;
  Profile.FormatPointer = std::make_shared<TProfileFormatInfo>(TPdfProfileFormatInfo{8, 4, true});
  Profile.CorrectionPointer = std::make_shared<TCorrectionInfo>(TCorrectionInfo{-20, 5, 3});
  Profile.RenamePointer = std::make_shared<TRenameInfo>();
  auto Resize = std::make_shared<TResizeInfo>();
  Profile.SizePointer = Resize;

  const TConversionSettings S =
      SettingsFromProfile(Profile, {"/p/a.jpg", "/p/b.jpg"}, "/p/Lumora Image Converter Converted");
  const TConvertInfo& Job = S.Job;
  EXPECT_EQ(S.Naming, TNamingRule::FirstFree);
  EXPECT_FALSE(S.SameFolder);
  EXPECT_EQ(Job.ConvertMode, cmMiniMode);
  EXPECT_TRUE(Job.InOneDoc);
  EXPECT_EQ(Job.ImageCount, 2);
  EXPECT_EQ(Job.PRotate, nullptr);
  const auto& Pdf = std::get<TPdfFormatInfo>(*Job.PFormatInfo);
  EXPECT_EQ(Pdf.PageW, 612);
  EXPECT_EQ(Pdf.pageH, 792);
  EXPECT_EQ(Pdf.Compression, 4);
  EXPECT_EQ(Pdf.Creator, "Lumora Image Converter");
  EXPECT_EQ(Pdf.Title, "Lumora");
  EXPECT_EQ(Pdf.Author, "Lumora");
  // x 5.12, halves to even, negative values too.
  EXPECT_EQ(Job.PCorrect->Brightness, -102);
  EXPECT_EQ(Job.PCorrect->Contrast, 5);
  EXPECT_EQ(Job.PCorrect->Saturation, 15);
  // The plan writes into the job's resize record, never into the profile's.
  EXPECT_NE(Job.PSizeInfo.get(), Resize.get());

  // The same profile with a GIF format yields a job that writes one file per source instead of one
  // document.
  TProfile Still = Profile;
  Still.Format = ifGif;
  Still.FormatPointer =
      std::make_shared<TProfileFormatInfo>(TGifProfileFormatInfo{300, false, true});
  EXPECT_FALSE(SettingsFromProfile(Still, {"/p/a.jpg"}, "/p/out").Job.InOneDoc);
}

}  // namespace
}  // namespace lumora
