// The engine side of the convert command: destination checks, output names with their clash
// questions, the border record and the per-image watermark texts.
#include "engine/convert_command.h"

#include "engine/run_messages.h"
#include "engine/scan_folder.h"
#include "geometry/output_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

namespace lumora {
namespace {

// Answers from a script and records what was asked.
class TScriptedAsker : public TConvertAsker {
 public:
  // One scripted reply: the answer to give and the Apply-to-all flag handed back to the caller.
  struct TReply {
    TSameNameAnswer Answer;
    bool ApplyToAll;
  };
  // Consumed from the front, one reply for each same-name question.
  std::deque<TReply> Replies;
  // Consumed from the front, one answer for each message; when none are left, ShowMessage falls
  // back to its default.
  std::deque<TModalResult> MessageAnswers;
  QStringList Asked;     // tip + "|" + path
  QStringList Messages;  // texts
  std::vector<TMsgDlgButtons> Buttons;

  // Without a scripted answer, a message offering OK returns OK and any other returns Yes, so an
  // unscripted yes/no question is agreed to.
  TModalResult ShowMessage(TMsgDlgType, TMsgDlgButtons B, const QString& Text) override {
    Messages << Text;
    Buttons.push_back(B);
    if (MessageAnswers.empty()) return (B & mbOK) ? TModalResult::mrOk : TModalResult::mrYes;
    const TModalResult R = MessageAnswers.front();
    MessageAnswers.pop_front();
    return R;
  }
  // An unscripted question fails the test and answers cancel, which ends name resolution instead
  // of guessing.
  TSameNameAnswer AskSameName(const QString& Tip, const QString& Path, bool& ApplyToAll) override {
    Asked << Tip + QLatin1Char('|') + Path;
    EXPECT_FALSE(Replies.empty()) << "unexpected question for " << Path.toStdString();
    if (Replies.empty()) return TSameNameAnswer::snCancel;
    const TReply R = Replies.front();
    Replies.pop_front();
    ApplyToAll = R.ApplyToAll;
    return R.Answer;
  }
};

class ConvertCommandTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  // Writes one byte so the file exists with content, after creating its parent folders.
  QString Touch(const QString& Name) {
    const QString P = Path(Name);
    QDir().mkpath(QFileInfo(P).path());
    QFile F(P);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
    return P;
  }
  // A JPG job into "out", which is created here so disk checks run against an existing folder; an
  // empty Pattern takes the preset's own pattern.
  TConvertInfo Job(const QStringList& Sources, int Preset = rpOriginalName,
                   const QString& Pattern = QString()) {
    TConvertInfo J;
    J.Format = ifJpg;
    J.SrcFiles = Sources;
    J.DesFolder = Path(QStringLiteral("out"));
    QDir().mkpath(J.DesFolder);
    J.PreNameIdx = Preset;
    J.EdtName = Pattern.isEmpty() ? RenamePresetPattern(Preset) : Pattern;
    return J;
  }
  // Names are resolved with a fresh picture-info manager and the same empty reader parameters for
  // every index, as if no picture had been read yet.
  QStringList Resolve(const TConvertInfo& J, TScriptedAsker& Asker, bool SameFolder = false) {
    TKtPictureInfoManager Manager;
    // Sources as a list knows them before their pictures are read: no metadata yet.
    const imaging::ReaderParams Params;
    return ResolveOutputNames(
        J, SameFolder, Manager, [&](int) { return &Params; }, Asker);
  }
  QString Out(const QString& Name) const { return Path(QStringLiteral("out/")) + Name; }
};

// x.png and x.bmp both map to x.jpg; the second triggers the in-list question, and rename gives
// x_001.
TEST_F(ConvertCommandTest, TwoSourcesWithOneNameAskInsideTheListAndRenameTheSecond) {
  TScriptedAsker Asker;
  Asker.Replies = {{TSameNameAnswer::snRename, false}};
  const QStringList Names = Resolve(Job({Path("a/x.png"), Path("b/x.bmp")}), Asker);
  EXPECT_EQ(Names, QStringList({Out("x.jpg"), Out("x_001.jpg")}));
  EXPECT_EQ(Asker.Asked, QStringList({convert_messages::FileExistsInList() + "|" + Out("x.jpg")}));
}

// Traced: x.jpg and x_001.jpg exist, so the first source is asked about and renamed to _002;
// Apply-to-all renames the second without asking, and since _002 is now in the list it takes _003.
TEST_F(ConvertCommandTest, RenameSkipsCountersTakenOnDiskOrInTheList) {
  Touch("out/x.jpg");
  Touch("out/x_001.jpg");
  TScriptedAsker Asker;
  Asker.Replies = {{TSameNameAnswer::snRename, true}};
  const QStringList Names = Resolve(Job({Path("a/x.png"), Path("b/x.png")}), Asker);
  // The first takes _002 (001 is on disk); the second, answered by "Apply to all", _003.
  EXPECT_EQ(Names, QStringList({Out("x_002.jpg"), Out("x_003.jpg")}));
  EXPECT_EQ(Asker.Asked.size(), 1);
}

// Skip with Apply-to-all covers x on disk and, without another question, the second y that clashes
// with the first y in the list.
TEST_F(ConvertCommandTest, ApplyToAllSkipOnDiskAlsoSkipsALaterClashInTheList) {
  Touch("out/x.jpg");
  TScriptedAsker Asker;
  Asker.Replies = {{TSameNameAnswer::snSkip, true}};
  const QStringList Names =
      Resolve(Job({Path("a/x.png"), Path("a/y.png"), Path("b/y.png")}), Asker);
  EXPECT_EQ(Names, QStringList({kSkipOutput, Out("y.jpg"), kSkipOutput}));
  EXPECT_EQ(Asker.Asked, QStringList({convert_messages::FileExistsOnDisk() + "|" + Out("x.jpg")}));
}

// Cancel returns an empty list rather than skip entries, whether it came from the on-disk or the
// in-list question.
TEST_F(ConvertCommandTest, CancelInEitherDialogEndsWithAnEmptyList) {
  Touch("out/x.jpg");
  const QList<QStringList> Cases = {{Path("a/x.png")},                    // on disk
                                    {Path("a/z.png"), Path("b/z.png")}};  // inside the list
  for (const QStringList& Sources : Cases) {
    TScriptedAsker Asker;
    Asker.Replies = {{TSameNameAnswer::snCancel, false}};
    EXPECT_TRUE(Resolve(Job(Sources), Asker).isEmpty()) << Sources.join(' ').toStdString();
    EXPECT_EQ(Asker.Asked.size(), 1);
  }
}

// Overwrite keeps the path each time; the second source is asked once about the list clash and
// again about the file on disk, three questions in all.
TEST_F(ConvertCommandTest, OverwriteInsideTheListKeepsThePathThenAsksAboutTheFileOnDisk) {
  Touch("out/x.jpg");
  TScriptedAsker Asker;
  Asker.Replies = {{TSameNameAnswer::snOverwrite, false},
                   {TSameNameAnswer::snOverwrite, false},
                   {TSameNameAnswer::snOverwrite, false}};
  const QStringList Names = Resolve(Job({Path("a/x.png"), Path("b/x.png")}), Asker);
  EXPECT_EQ(Names, QStringList({Out("x.jpg"), Out("x.jpg")}));
  // Disk for the first; list, then disk again for the second.
  EXPECT_EQ(Asker.Asked.size(), 3);
}

// The file is made read-only; after the overwrite answer a Yes/No message offers a rename, where
// Yes gives x_001 and No skips.
TEST_F(ConvertCommandTest, OverwriteOfAReadOnlyFileAsksToRenameOrSkip) {
  const QString Existing = Touch("out/x.jpg");
  QFile::setPermissions(Existing, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  for (const auto& [Reply, Expected] : {std::pair{TModalResult::mrYes, Out("x_001.jpg")},
                                        std::pair{TModalResult::mrNo, kSkipOutput}}) {
    TScriptedAsker Asker;
    Asker.Replies = {{TSameNameAnswer::snOverwrite, false}};
    Asker.MessageAnswers = {Reply};
    EXPECT_EQ(Resolve(Job({Path("a/x.png")}), Asker), QStringList{Expected});
    ASSERT_EQ(Asker.Messages.size(), 1);
    EXPECT_EQ(Asker.Messages[0], run_messages::CannotOverwrite(Out("x.jpg")));
    EXPECT_EQ(Asker.Buttons[0], mbYes | mbNo);
  }
}

// With SameFolder each output goes beside its source, so the two x.jpg outputs land in different
// folders and nothing is asked.
TEST_F(ConvertCommandTest, SameFolderPutsEveryOutputBesideItsSource) {
  TScriptedAsker Asker;
  const QStringList Names = Resolve(Job({Path("a/x.png"), Path("b/x.png")}), Asker, true);
  EXPECT_EQ(Names, QStringList({Path("a/x.jpg"), Path("b/x.jpg")}));
  EXPECT_TRUE(Asker.Asked.isEmpty());
}

// An empty name raises a message with only a Yes button; its slot stays as kSkipOutput so outputs
// stay aligned with sources.
TEST_F(ConvertCommandTest, AnEmptyNameIsReportedAndStaysPairedAsSkip) {
  TScriptedAsker Asker;
  // A source whose base name is empty (".png") under the "Original Name" preset.
  const QStringList Names = Resolve(Job({Path("a/.png"), Path("a/y.png")}), Asker);
  EXPECT_EQ(Names, QStringList({kSkipOutput, Out("y.jpg")}));
  EXPECT_EQ(Asker.Messages, QStringList{convert_messages::FileNameEmpty()});
  EXPECT_EQ(Asker.Buttons[0], mbYes);
}

// Counters follow list order from 001, so neither preset produces a clash; the same asker is
// reused and is never asked.
TEST_F(ConvertCommandTest, PatternAndCounterPresetsNameInListOrder) {
  TScriptedAsker Asker;
  EXPECT_EQ(
      Resolve(Job({Path("a/x.png"), Path("b/y.png")}, rpCustom, QStringLiteral("pic-{Counter}")),
              Asker),
      QStringList({Out("pic-001.jpg"), Out("pic-002.jpg")}));
  EXPECT_EQ(Resolve(Job({Path("a/x.png"), Path("b/x.png")}, rpOriginalNameCounter), Asker),
            QStringList({Out("x_001.jpg"), Out("x_002.jpg")}));
  EXPECT_TRUE(Asker.Asked.isEmpty());
}

// The folder checks show the same messages the window does: empty, missing (asked, created only on
// Yes) and denied.
TEST_F(ConvertCommandTest, DestinationChecksGiveTheWindowsMessages) {
  TScriptedAsker Empty;
  EXPECT_FALSE(CheckDestinationFolder(QStringLiteral("  "), Empty));
  EXPECT_EQ(Empty.Messages, QStringList{convert_messages::DestinationEmpty()});
  EXPECT_EQ(Empty.Buttons[0], mbYes);

  const QString Missing = Path("new/deeper");
  TScriptedAsker Declined;
  Declined.MessageAnswers = {TModalResult::mrNo};
  EXPECT_FALSE(CheckDestinationFolder(Missing, Declined));
  EXPECT_EQ(Declined.Messages, QStringList{convert_messages::DestinationMissing()});
  EXPECT_FALSE(QFileInfo::exists(Missing));

  TScriptedAsker Agreed;
  Agreed.MessageAnswers = {TModalResult::mrYes};
  EXPECT_TRUE(CheckDestinationFolder(Missing, Agreed));
  EXPECT_TRUE(QFileInfo(Missing).isDir());

  // No file can be created there, not even by root.
  TScriptedAsker Denied;
  // /proc exists but refuses new files, so the check fails with the denied message instead of the
  // missing one.
  EXPECT_FALSE(CheckDestinationFolder(QStringLiteral("/proc"), Denied));
  EXPECT_EQ(Denied.Messages, QStringList{convert_messages::DestinationDenied()});
}

TEST(ConvertCommandDocumentName, IsCutToTheRoomTheFolderLeaves) {
  const QString Folder(200, u'f');
  // With a 200-character folder a 50-character name keeps its first 40 characters; a name that
  // fits is returned unchanged.
  EXPECT_EQ(CutDocumentName(QString(50, u'n'), Folder), QString(40, u'n'));
  EXPECT_EQ(CutDocumentName(QStringLiteral("short"), Folder), QStringLiteral("short"));
}

// Half values round to even: 2.5 gives 2 and 3.5 gives 4, while 1.4 gives 1; ApplyBorder and Mode
// come out false from these panel values.
TEST(ConvertCommandBorder, RecordRoundsHalvesToEvenAndIsBuiltWhenOff) {
  TBorderValues Panel;
  Panel.Left = 2.5;
  Panel.Right = 3.5;
  Panel.Top = 1.4;
  Panel.Bottom = 7;
  Panel.Color = 0x00112233;
  Panel.Method = 1;
  const TBorderInfo Info = BuildBorderInfo(Panel);
  EXPECT_EQ(Info.Left, 2);
  EXPECT_EQ(Info.Right, 4);
  EXPECT_EQ(Info.Top, 1);
  EXPECT_EQ(Info.Bottom, 7);
  EXPECT_EQ(Info.Color, 0x00112233u);
  EXPECT_EQ(Info.BorderMethod, 1);
  EXPECT_FALSE(Info.ApplyBorder);
  EXPECT_FALSE(Info.Mode);
}

TEST(ConvertCommandWatermark, TextsAreExpandedPerImageWithACounterFromOne) {
  TTextWatermarkInfo Info;
  Info.TextInfo.Text = {QStringLiteral("No {Counter}"), QStringLiteral("{Original_Name}")};
  Info.TextInfo.IsPre = true;
  TKtPictureInfoManager Manager;
  // The manager's counter starts at 7, yet the texts count from 001: expansion numbers images by
  // their place in the list.
  Manager.SetCounter(7);
  Manager.SetFlag(PicFlag::Rename);
  imaging::ReaderParams Params;
  ExpandWatermarkTexts(
      Info, {QStringLiteral("/a/one.png"), QStringLiteral("/b/two.png")},
      [&](int) { return &Params; }, Manager, nullptr, nullptr);
  // One expanded list per image, with each pattern filled in for that image.
  ASSERT_EQ(Info.TextInfo.WarterMarkList.size(), 2);
  EXPECT_EQ(Info.TextInfo.WarterMarkList[0], QStringList({"No 001", "one"}));
  EXPECT_EQ(Info.TextInfo.WarterMarkList[1], QStringList({"No 002", "two"}));
  // After expansion IsPre is cleared and the manager's flag is switched from Rename to WarterMark.
  EXPECT_FALSE(Info.TextInfo.IsPre);
  EXPECT_EQ(Manager.Flag(), PicFlag::WarterMark);
}

TEST_F(ConvertCommandTest, FolderScanTakesInputExtensionsAndSubFoldersAfterFiles) {
  Touch("scan/a.jpg");
  Touch("scan/b.JPG");
  Touch("scan/c.jpeg");  // not an input extension
  Touch("scan/.hidden.png");
  Touch("scan/notes.txt");
  Touch("scan/sub/d.tif");
  // The flat scan is sorted before comparing, since only its membership is checked; c.jpeg and
  // notes.txt are left out, while the hidden .png is included.
  QStringList Flat = ScanFolder(Path("scan"), false);
  Flat.sort();
  EXPECT_EQ(Flat, QStringList({Path("scan/.hidden.png"), Path("scan/a.jpg"), Path("scan/b.JPG")}));
  const QStringList Deep = ScanFolder(Path("scan"), true);
  // The recursive scan adds the subfolder's picture after the top-level files.
  ASSERT_EQ(Deep.size(), 4);
  EXPECT_EQ(Deep.last(), Path("scan/sub/d.tif"));
  // A folder that does not exist scans to an empty list.
  EXPECT_TRUE(ScanFolder(Path("none"), true).isEmpty());
}

// A folder's pictures come in the order a person reads their names, and only regular files count:
// a pipe or a device named like a picture would block the run.
TEST_F(ConvertCommandTest, FolderScanIsInNaturalOrderAndTakesRegularFilesOnly) {
  for (const char* Name :
       {"pic_26.jpg", "pic_00.jpg", "pic_100.jpg", "pic_08.jpg", "sub2/a.jpg", "sub10/a.jpg"})
    Touch(QString("order/") + Name);
  // A named pipe and a link to /dev/zero, both named .jpg, must be left out of the result.
  ASSERT_EQ(::mkfifo(Path("order/pipe.jpg").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", Path("order/zero.jpg")));
  // Natural order sorts 00, 08, 26, 100 by value and sub2 before sub10, which plain text order
  // would not.
  EXPECT_EQ(ScanFolder(Path("order"), true),
            QStringList({Path("order/pic_00.jpg"), Path("order/pic_08.jpg"),
                         Path("order/pic_26.jpg"), Path("order/pic_100.jpg"),
                         Path("order/sub2/a.jpg"), Path("order/sub10/a.jpg")}));
}

}  // namespace
}  // namespace lumora
