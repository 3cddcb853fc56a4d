// The conversion run through a scripted observer: which outputs appear under which names, which
// questions and messages come in which order, and what is counted.
#include "engine/image_manager.h"

#include "engine/process_image.h"
#include "engine/run_messages.h"
#include "run_fixtures.h"
#include "scripted_observer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::FilesIn;
using test::TScriptedObserver;

// Reads only the header through imaging::readInfo; an absent or unreadable file gives an empty
// QSize, which none of the expected sizes equals.
QSize SizeOf(const QString& Path) {
  auto Info = imaging::readInfo(Path);
  return Info ? QSize(Info->width, Info->height) : QSize();
}

// Whole contents of a file, used to compare outputs byte for byte and to build a truncated copy; a
// file that cannot be opened gives an empty array.
QByteArray Bytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Each test gets a temporary folder with empty "in" and "out" subfolders, a manager, and an
// observer that records questions, messages, labels and progress.
class RunTest : public ::testing::Test {
 protected:
  // With an empty name these give the subfolder itself, which is how FilesIn(Out(QString())) lists
  // the outputs.
  QString In(const QString& Name) const { return Dir.filePath(QStringLiteral("in/") + Name); }
  QString Out(const QString& Name) const { return Dir.filePath(QStringLiteral("out/") + Name); }
  void SetUp() override {
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("in")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("out")));
  }
  // Sets the worker count before each run, so one test can compare one worker with several on the
  // same manager.
  TConvertReturnInfo Run(const TConvertInfo& Job, int Workers = 2) {
    Manager.SetWorkerCount(Workers);
    return Manager.ConvertImages(Job, Observer);
  }

  QTemporaryDir Dir;
  TKtImageManager Manager;
  TScriptedObserver Observer;
};

// With no sources the run returns zeros, shows no message and never begins progress, so
// ProgressMaximum stays at -1.
TEST_F(RunTest, EmptyJobReturnsNothingAndShowsNothing) {
  const TConvertReturnInfo R = Run(test::EachImageJob({}, {}));
  EXPECT_EQ(R.Converted, 0);
  EXPECT_EQ(R.Total, 0);
  EXPECT_TRUE(Observer.Messages.empty());
  EXPECT_EQ(Observer.ProgressMaximum, -1);
}

// Two missing sources around one real one: a single error box covers both, Total still counts all
// three, and only b.jpg is written, at the source's 20x10.
TEST_F(RunTest, MissingSourceIsLeftOutAfterOneQuestion) {
  const QString B = test::WritePicture(In(QStringLiteral("b.png")), test::Gradient({20, 10}));
  const QStringList Sources{In(QStringLiteral("gone1.png")), B, In(QStringLiteral("gone2.png"))};
  const QStringList Outputs{Out(QStringLiteral("a.jpg")), Out(QStringLiteral("b.jpg")),
                            Out(QStringLiteral("c.jpg"))};
  const TConvertReturnInfo R = Run(test::EachImageJob(Sources, Outputs));
  EXPECT_EQ(R.Total, 3);
  EXPECT_EQ(R.Converted, 1);
  ASSERT_EQ(Observer.Messages.size(), 1u) << "one question covers every missing source";
  EXPECT_EQ(Observer.Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_EQ(Observer.Messages[0].Text, QStringLiteral("Source file does't exist.Skip all?"));
  // The box names none; the observer hears of each, in list order.
  EXPECT_EQ(Observer.Skipped,
            QStringList({Sources[0] + QStringLiteral(": the file does not exist"),
                         Sources[2] + QStringLiteral(": the file does not exist")}));
  EXPECT_EQ(FilesIn(Out(QString())), QStringList{QStringLiteral("b.jpg")});
  EXPECT_EQ(SizeOf(Out(QStringLiteral("b.jpg"))), QSize(20, 10));
}

// Answering Cancel to the missing-source question ends the run before any output or progress, and
// Total is 0 rather than the job's size.
TEST_F(RunTest, CancelAtThePreCheckConvertsNothing) {
  const QString B = test::WritePicture(In(QStringLiteral("b.png")), test::Gradient({20, 10}));
  Observer.Answers = {TModalResult::mrCancel};
  const TConvertReturnInfo R =
      Run(test::EachImageJob({In(QStringLiteral("gone.png")), B},
                             {Out(QStringLiteral("a.jpg")), Out(QStringLiteral("b.jpg"))}));
  EXPECT_EQ(R.Total, 0);
  EXPECT_EQ(R.Converted, 0);
  EXPECT_TRUE(FilesIn(Out(QString())).isEmpty());
  EXPECT_EQ(Observer.ProgressMaximum, -1);
}

// Each page of a three-page TIFF becomes its own JPEG; with no x.jpg yet, page 0 takes the plain
// name, but if x.jpg exists, page 0 becomes x(0).jpg and the old file stays. Widths 10, 11 and 12
// identify the pages.
TEST_F(RunTest, PagesOfATiffGetNumberedNames) {
  struct Case {
    const char* Name;
    bool OutputExists;
    QStringList Expected;  // page p's file, in page order
  };
  for (const Case& C : {Case{"fresh", false, {"x.jpg", "x(1).jpg", "x(2).jpg"}},
                        Case{"existing", true, {"x(0).jpg", "x(1).jpg", "x(2).jpg"}}}) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Folder;
    const QString Source = test::WriteTiffPages(Folder.filePath(QStringLiteral("pages.tif")),
                                                {{10, 5}, {11, 5}, {12, 5}});
    const QString Target = Folder.filePath(QStringLiteral("x.jpg"));
    if (C.OutputExists) test::WritePicture(Target, test::Solid({3, 3}, qRgb(0, 0, 255)));
    TScriptedObserver Fresh;
    Manager.SetWorkerCount(2);
    const TConvertReturnInfo R =
        Manager.ConvertImages(test::EachImageJob({Source}, {Target}), Fresh);
    EXPECT_EQ(R.Converted, 1) << "a paged source counts once";
    EXPECT_EQ(R.Total, 1);
    for (int Page = 0; Page < 3; ++Page)
      EXPECT_EQ(SizeOf(Folder.filePath(C.Expected[Page])), QSize(10 + Page, 5)) << Page;
    if (C.OutputExists) {
      EXPECT_EQ(SizeOf(Target), QSize(3, 3)) << "the old x.jpg is kept";
    }
    // One progress step per source, however many pages it writes.
    EXPECT_EQ(Fresh.Steps, 1);
  }
}

// OutputTooLarge compares the output box, borders included, with 9999 in each direction: 10000
// fails on either side, and 9997 plus a 1-pixel left and right border is 9999 while 9998 gives
// 10000.
TEST(RunOutputSize, NineThousandNineHundredNinetyNinePasses) {
  struct Case {
    QSize Box;
    int Border;
    bool TooLarge;
  };
  for (const Case& C :
       {Case{{9999, 9999}, 0, false}, Case{{10000, 50}, 0, true}, Case{{50, 10000}, 0, true},
        Case{{9997, 10}, 1, false}, Case{{9998, 10}, 1, true}}) {
    TConvertInfo Job;
    Job.PSizeInfo = test::Stretch(C.Box.width(), C.Box.height());
    if (C.Border) {
      Job.PBorder = std::make_shared<TBorderInfo>();
      Job.PBorder->ApplyBorder = true;
      Job.PBorder->Left = Job.PBorder->Right = C.Border;
    }
    EXPECT_EQ(OutputTooLarge(Job, {40, 30}), C.TooLarge) << C.Box.width() << "x" << C.Box.height();
  }
  TConvertInfo NoResize;
  // A job without PSizeInfo is not too large here even for a 20000 by 20000 source.
  EXPECT_FALSE(OutputTooLarge(NoResize, {20000, 20000}));
}

// A stretch to 10000x50 brings the warning once per image; with no scripted answers the run goes
// on and writes both at the stretched size.
TEST_F(RunTest, OversizeQuestionIsAskedForEveryImageAndCancelEndsTheRun) {
  const QString A = test::WritePicture(In(QStringLiteral("a.png")), test::Gradient({4, 2}));
  const QString B = test::WritePicture(In(QStringLiteral("b.png")), test::Gradient({4, 2}, 9));
  TConvertInfo Job =
      test::EachImageJob({A, B}, {Out(QStringLiteral("a.jpg")), Out(QStringLiteral("b.jpg"))});
  Job.PSizeInfo = test::Stretch(10000, 50);

  TConvertReturnInfo R = Run(Job);
  EXPECT_EQ(R.Converted, 2);
  ASSERT_EQ(Observer.Messages.size(), 2u);
  EXPECT_EQ(Observer.Messages[0].Type, TMsgDlgType::mtWarning);
  EXPECT_EQ(Observer.Messages[0].Buttons, mbOK | mbCancel);
  EXPECT_EQ(Observer.Messages[0].Text,
            QStringLiteral("Some output image(s) size exceeded 9999 x 9999 pixel,which may casue "
                           "conversion failure.\rClick OK to continue or cancel the conversion."));
  EXPECT_EQ(SizeOf(Out(QStringLiteral("b.jpg"))), QSize(10000, 50));

  QTemporaryDir Other;
  Job.DesFiles = {Other.filePath(QStringLiteral("a.jpg")), Other.filePath(QStringLiteral("b.jpg"))};
  // A fresh observer clears the recorded messages, and the new output folder means no same-name
  // question is mixed in.
  Observer = TScriptedObserver();
  Observer.Answers = {TModalResult::mrCancel};
  // Cancel at the first warning stops the run with nothing written, though Total still counts both
  // sources.
  R = Run(Job);
  EXPECT_EQ(R.Converted, 0);
  EXPECT_EQ(R.Total, 2);
  EXPECT_EQ(Observer.Messages.size(), 1u) << "nothing is asked after Cancel";
  EXPECT_TRUE(FilesIn(Other.path()).isEmpty()) << FilesIn(Other.path()).join(u',').toStdString();
}

// Four kinds of outcome: a folder named like a picture cannot be opened, a truncated PNG is
// damaged, a missing output folder stops creation, and only the last pair succeeds. Open and
// create failures each show one box in source order; the bar steps once, for the success.
TEST_F(RunTest, FailuresGiveTheirMessageAndAreNotCounted) {
  const QString Good = test::WritePicture(In(QStringLiteral("good.png")), test::Gradient({8, 8}));
  const QString Folder = In(QStringLiteral("folder.png"));  // exists, but cannot be opened
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QString Damaged = In(QStringLiteral("damaged.png"));
  {
    QByteArray Data = Bytes(Good);
    // Cutting a valid file to half its length gives a source that exists but cannot be fully read.
    Data.truncate(Data.size() / 2);
    QFile F(Damaged);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
  }
  const QString NoFolder = Dir.filePath(QStringLiteral("missing-folder/g.jpg"));
  const TConvertReturnInfo R = Run(test::EachImageJob(
      {Folder, Damaged, Good, Good}, {Out(QStringLiteral("f.jpg")), Out(QStringLiteral("d.jpg")),
                                      NoFolder, Out(QStringLiteral("g.jpg"))}));
  EXPECT_EQ(R.Total, 4);
  EXPECT_EQ(R.Converted, 1);
  EXPECT_EQ(Observer.Texts(), (QStringList{QStringLiteral("Can not open file:") + Folder,
                                           QStringLiteral("Can not create file:") + NoFolder}));
  ASSERT_EQ(Observer.Skipped.size(), 1) << "the damaged file is reported without a box";
  EXPECT_TRUE(Observer.Skipped[0].startsWith(Damaged));
  EXPECT_EQ(FilesIn(Out(QString())), QStringList{QStringLiteral("g.jpg")});
  EXPECT_EQ(Observer.Steps, 1);
}

// Six 300x200 sources, three workers and a cancel after the second step: s0.jpg and s1.jpg stay,
// nothing else is left in the folder, and progress is closed again.
TEST_F(RunTest, CancelStopsAfterTheCurrentSourceAndLeavesNoPartialFiles) {
  QStringList Sources, Outputs;
  for (int I = 0; I < 6; ++I) {
    Sources << test::WritePicture(In(QStringLiteral("s%1.png").arg(I)),
                                  test::Gradient({300, 200}, I));
    Outputs << Out(QStringLiteral("s%1.jpg").arg(I));
  }
  Observer.CancelAfterSteps = 2;
  const TConvertReturnInfo R = Run(test::EachImageJob(Sources, Outputs), 3);
  EXPECT_EQ(R.Converted, 1) << "the source whose step saw the cancel is not counted";
  EXPECT_EQ(FilesIn(Out(QString())),
            (QStringList{QStringLiteral("s0.jpg"), QStringLiteral("s1.jpg")}));
  EXPECT_FALSE(Observer.ProgressOpen);
}

// The same seven sources stretched to 64x48 PNG with one worker and with four must give
// byte-identical files.
TEST_F(RunTest, ParallelRunWritesWhatOneWorkerWrites) {
  QStringList Sources;
  for (int I = 0; I < 7; ++I)
    Sources << test::WritePicture(In(QStringLiteral("p%1.png").arg(I)),
                                  test::Gradient({120 + I, 90}, I));
  QTemporaryDir One, Many;
  const auto OutputsIn = [&](const QTemporaryDir& Folder) {
    QStringList Outputs;
    for (int I = 0; I < Sources.size(); ++I)
      Outputs << Folder.filePath(QStringLiteral("p%1.png").arg(I));
    return Outputs;
  };
  TConvertInfo Job = test::EachImageJob(Sources, OutputsIn(One), ifPng);
  Job.PSizeInfo = test::Stretch(64, 48);
  EXPECT_EQ(Run(Job, 1).Converted, 7);
  Job.DesFiles = OutputsIn(Many);
  EXPECT_EQ(Run(Job, 4).Converted, 7);
  for (int I = 0; I < Sources.size(); ++I)
    EXPECT_EQ(Bytes(One.filePath(QStringLiteral("p%1.png").arg(I))),
              Bytes(Many.filePath(QStringLiteral("p%1.png").arg(I))))
        << I;
}

// In mini mode there is no progress dialog; the source instead gives one label, "Converting: " and
// its path fitted by DealStr, and one step.
TEST_F(RunTest, MiniModeShowsTheFileInTheLabelAndStepsTheBar) {
  const QString A = test::WritePicture(In(QStringLiteral("a.png")), test::Gradient({8, 8}));
  TConvertInfo Job = test::EachImageJob({A}, {Out(QStringLiteral("a.jpg"))});
  Job.ConvertMode = cmMiniMode;
  EXPECT_EQ(Run(Job).Converted, 1);
  EXPECT_EQ(Observer.ProgressMaximum, -1) << "no progress dialog in mini mode";
  EXPECT_EQ(Observer.Steps, 1);
  ASSERT_EQ(Observer.Labels.size(), 1);
  // Width here counts characters, so the 20 passed to DealStr allows 20 characters per line.
  const auto Width = [](const QString& Text) { return int(Text.size()); };
  EXPECT_EQ(Observer.Labels[0],
            TKtImageManager::DealStr(QStringLiteral("Converting: ") + A, Width, 20));
}

// With 10 pixels per character and width 100, a 10-character text is unchanged, a 13-character
// text splits into 10 and "abc" after CR LF, and a 30-character text keeps 10, then "abcdef..." (9
// characters, 90 of the 100), then a NUL and the characters not shown.
TEST(RunDealStr, FitsTwoLinesWithAnEllipsis) {
  const auto Width = [](const QString& Text) { return int(Text.size()) * 10; };
  const QString Short = QStringLiteral("abcdefghij");
  EXPECT_EQ(TKtImageManager::DealStr(Short, Width, 100), Short);
  const QString Long = QStringLiteral("0123456789abcdefghijklmnopqrst");  // three labels wide
  const QString Dealt = TKtImageManager::DealStr(Long, Width, 100);
  EXPECT_EQ(Dealt, QStringLiteral("0123456789\r\nabcdef...") + QChar(u'\0') +
                       QStringLiteral("ghijklmnopqrst"));
  // What the label shows: the text up to the NUL, its second line ending in "...".
  EXPECT_TRUE(Dealt.left(Dealt.indexOf(QChar(u'\0'))).endsWith(QStringLiteral("...")));
  // A rest that fits stays whole.
  EXPECT_EQ(TKtImageManager::DealStr(QStringLiteral("0123456789abc"), Width, 100),
            QStringLiteral("0123456789\r\nabc"));
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Two ICO outputs from a 70x50 and a 40x30 source, in both orders, with two workers: after the
// small one last the sizes are 32, 24 and 16, after the large one last they run from 64 down to
// 16.
TEST_F(RunTest, AutoSizedIconRecordKeepsTheLastImagesSizes) {
  // Parallel workers each choose their own icon sizes; the job's record ends with the last
  // image's choice, as a one-at-a-time run leaves it.
  const QString Small =
      test::WritePicture(In(QStringLiteral("small.png")), test::Gradient({40, 30}));
  const QString Large =
      test::WritePicture(In(QStringLiteral("large.png")), test::Gradient({70, 50}));
  for (const auto& [Order, Expected] :
       {std::pair{QStringList{Large, Small}, std::uint8_t(icoSize32 | icoSize24 | icoSize16)},
        std::pair{QStringList{Small, Large},
                  std::uint8_t(icoSize64 | icoSize48 | icoSize32 | icoSize24 | icoSize16)}}) {
    QTemporaryDir Folder;
    TConvertInfo Job = test::EachImageJob(
        Order, {Folder.filePath(QStringLiteral("a.ico")), Folder.filePath(QStringLiteral("b.ico"))},
        ifIco);
    EXPECT_EQ(Run(Job, 2).Converted, 2);
    // PFormatInfo is shared with the run, so the job read here holds what the run left in it.
    EXPECT_EQ(std::get<TIcoFormatInfo>(*Job.PFormatInfo).Sizes, Expected);
    auto Icon = imaging::readInfo(Folder.filePath(QStringLiteral("b.ico")));
    ASSERT_TRUE(Icon);
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Paused from the first finished output for a few polls, then answers: stop, or go on. Counts the
// outputs in place at every poll.
class TPausingObserver final : public test::TScriptedObserver {
 public:
  // The output folder whose files are counted at each poll.
  QString Folder;
  bool AnswerStop = false;
  // One entry per poll during the pause, each the number of non-hidden files in Folder.
  QList<qsizetype> OutputsWhilePaused;

  // Pausing starts only after the first finished step; before that, and once answered, a poll
  // returns false at once without counting.
  bool Paused() override {
    if (Steps < 1 || Answered) return false;
    OutputsWhilePaused << QDir(Folder).entryList(QDir::Files).size();  // hidden files are work
    // Answered turns true on the sixth poll, so that poll and every later one end the pause.
    Answered = OutputsWhilePaused.size() >= 6;
    return !Answered;
  }
  // Cancel is asked for only once the pause is over and only when the scripted answer is to stop.
  bool CancelRequested() override { return Answered && AnswerStop; }

 private:
  bool Answered = false;
};

// Six sources, two workers, for both answers: each of the six polls sees exactly one output in
// place, so work finished during the pause is not moved into the folder; after going on the folder
// holds all six.
TEST(RunPause, NothingIsPutInPlaceUntilTheAnswer) {
  for (const bool Stop : {true, false}) {
    SCOPED_TRACE(Stop ? "stop" : "go on");
    QTemporaryDir Dir;
    QStringList Sources, Outputs;
    for (int I = 0; I < 6; ++I) {
      Sources << test::WritePicture(Dir.filePath(QString("s%1.png").arg(I)),
                                    test::Gradient(QSize(64, 48), I));
      Outputs << Dir.filePath(QString("out/o%1.jpg").arg(I));
    }
    QDir().mkpath(Dir.filePath("out"));
    TKtImageManager Manager;
    Manager.SetWorkerCount(2);
    TPausingObserver Observer;
    Observer.Folder = Dir.filePath("out");
    Observer.AnswerStop = Stop;
    Manager.ConvertImages(test::EachImageJob(Sources, Outputs), Observer);

    ASSERT_EQ(Observer.OutputsWhilePaused.size(), 6);
    const qsizetype AtPause = Observer.OutputsWhilePaused.first();
    EXPECT_EQ(AtPause, 1);
    for (qsizetype Count : Observer.OutputsWhilePaused)
      EXPECT_EQ(Count, AtPause);
    // After a stop nothing more is put in place, and nothing is left half-written.
    EXPECT_EQ(FilesIn(Dir.filePath("out")).size(), Stop ? AtPause : 6);
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Another program puts a file at an output's path once the names are chosen (the run's progress
// begins): that file is never replaced unless the answer to the clash, asked again, says so.
class TLateClashObserver final : public test::TScriptedObserver {
 public:
  QString Intruder;
  // Writes the intruding file as progress begins, then lets the scripted observer record the
  // progress as usual.
  void BeginProgress(const QString& Caption, int Maximum) override {
    QFile File(Intruder);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("another run");
    TScriptedObserver::BeginProgress(Caption, Maximum);
  }
};

// For each answer the clash question is asked exactly once for the file that appeared; Rename
// writes the conversion as a_001.jpg, Skip writes nothing for a, and only Overwrite replaces the
// bytes "another run".
TEST(RunLateClash, AFileThatAppearsIsKeptUnlessTheAnswerIsToOverwrite) {
  const struct {
    const char* Name;
    TSameNameAnswer Answer;
    QStringList Files;
    bool Replaced;
  } Cases[] = {
      {"rename", TSameNameAnswer::snRename, {"a.jpg", "a_001.jpg", "b.jpg"}, false},
      {"skip", TSameNameAnswer::snSkip, {"a.jpg", "b.jpg"}, false},
      {"overwrite", TSameNameAnswer::snOverwrite, {"a.jpg", "b.jpg"}, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Dir;
    QDir().mkpath(Dir.filePath("out"));
    const QStringList Sources = {
        test::WritePicture(Dir.filePath("a.png"), test::Gradient(QSize(32, 24), 1)),
        test::WritePicture(Dir.filePath("b.png"), test::Gradient(QSize(32, 24), 2))};
    const QStringList Outputs = {Dir.filePath("out/a.jpg"), Dir.filePath("out/b.jpg")};
    TKtImageManager Manager;
    TLateClashObserver Observer;
    Observer.Intruder = Outputs[0];
    Observer.SameNameAnswer = C.Answer;
    Manager.ConvertImages(test::EachImageJob(Sources, Outputs), Observer);
    EXPECT_EQ(Observer.SameNameAsked.size(), 1);
    EXPECT_EQ(FilesIn(Dir.filePath("out")), C.Files);
    // Comparing with the intruder's exact bytes tells whether a.jpg is still the other program's
    // file.
    EXPECT_EQ(Bytes(Outputs[0]) == "another run", !C.Replaced);
  }
}

}  // namespace
}  // namespace lumora
