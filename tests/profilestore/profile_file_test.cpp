// The profile files on disk: what a saved file looks like, files written by hand, and files that
// must be skipped without losing the others.
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "case_name.h"
#include "profile_test_records.h"

namespace lumora::test {
namespace {

// The root element carries the version, the profile name and the format name, and the file is
// named after the profile, so "Web" is written to the file FileOf gives for "Web".
TEST_F(StoreTest, SavedFileIsNamedAfterTheProfileAndReadableXml) {
  TProfile P = MakeFullProfile(TJpgFormatInfo{85, 0, true, false, true, false});
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Web"), P, false), spSaved);
  const QByteArray Xml = ReadAll(FileOf(QStringLiteral("Web")));

  // Only the root start element is read here; the fragment checks below search the raw bytes
  // instead.
  QXmlStreamReader R(Xml);
  ASSERT_TRUE(R.readNextStartElement());
  EXPECT_EQ(R.name().toString(), QStringLiteral("lumora-profile"));
  EXPECT_EQ(R.attributes().value(QStringLiteral("version")).toString(), QStringLiteral("1"));
  EXPECT_EQ(R.attributes().value(QStringLiteral("name")).toString(), QStringLiteral("Web"));
  EXPECT_EQ(R.attributes().value(QStringLiteral("format")).toString(), QStringLiteral("jpg"));
  // Enumerations by name, colours in hex, booleans as words, one element per line.
  for (const char* Expected :
       {"<jpg quality=\"85\"", "optimal-huffman=\"true\"", "<align mode=\"bottom-right\"",
        "color=\"#00102030\"", "font-style=\"bold,italic,strikeout\"", "<rename index=\"0\""})
    EXPECT_TRUE(Xml.contains(Expected)) << Expected << "\n" << Xml.toStdString();
  // More than 10 line breaks shows the writer puts elements on separate lines rather than emitting
  // the whole document on one line.
  EXPECT_GT(Xml.count('\n'), 10);
  // Reading to the end makes the well-formedness check cover the whole document, not just the root
  // start element read above.
  while (!R.atEnd())
    R.readNext();
  EXPECT_FALSE(R.hasError()) << R.errorString().toStdString();
}

// The file is saved with name="Original" inside, then renamed, and it loads as "Copied" with no
// message, so the name attribute is not compared with the file name on load.
TEST_F(StoreTest, FileNameIsTheProfileNameWhateverTheFileSaysInside) {
  ASSERT_EQ(
      Store->SaveProfile(QStringLiteral("Original"), MakeFullProfile(TPsdFormatInfo{}), false),
      spSaved);
  ASSERT_TRUE(QFile::rename(FileOf(QStringLiteral("Original")), FileOf(QStringLiteral("Copied"))));
  // LoadProfiles rereads the folder, so the renamed file is picked up by the same store.
  Store->LoadProfiles();
  EXPECT_EQ(Names(*Store), QStringList{QStringLiteral("Copied")});
  EXPECT_TRUE(Store->LoadMessages().isEmpty());
}

// The file has no name attribute, uses single quotes and includes an element the reader does not
// know, and it must still load with no message.
TEST_F(StoreTest, HandWrittenFileTakesDefaultsForWhatItLeavesOut) {
  WriteAll(FileOf(QStringLiteral("Short")),
           "<lumora-profile version='1' format='png'>\n"
           "  <png interlaced='true'/>\n"
           "  <resize type='by-percent'/>\n"
           "  <crop><manual left='5'/></crop>\n"
           "  <unknown-later-addition/>\n"
           "</lumora-profile>\n");
  Store->LoadProfiles();
  ASSERT_TRUE(Store->LoadMessages().isEmpty()) << Store->LoadMessages().join(u'\n').toStdString();
  const TProfile* P = Entry(*Store, QStringLiteral("Short"));
  ASSERT_TRUE(P);

  // Want is built up from default values, with only what the file mentions set, so every record
  // the file leaves out stays null.
  TProfile Want;
  Want.Name = QStringLiteral("Short");
  Want.Format = ifPng;
  TPngFormatInfo Png;
  Png.Interlaced = true;
  // The PNG record goes into the TProfileFormatInfo variant, the same shape that std::get reads
  // elsewhere.
  Want.FormatPointer = std::make_shared<TProfileFormatInfo>(Png);
  Want.SizePointer = std::make_shared<TResizeInfo>();
  Want.SizePointer->ResizeType = rtByPercent;
  // An empty <resize type='by-percent'/> still produces a by-percent sub-record with default
  // values, because a resize type without its sub-record is refused when saving.
  Want.SizePointer->PInfo = std::make_shared<TResizeSubInfo>(TResizeByPercentInfo{});
  Want.CropPointer = std::make_shared<TCropInfo>();
  // Only left='5' is given, so the other manual crop fields keep their defaults.
  Want.CropPointer->PCropManual = std::make_shared<TCropManualInfo>();
  Want.CropPointer->PCropManual->Left = 5;
  ExpectSameProfile(Want, *P);
}

// The complete example of the format's documentation loads as a profile.
TEST_F(StoreTest, DocumentedExampleLoads) {
  // LUMORA_SOURCE_DIR is joined to the literal at compile time, so the test reads the
  // documentation from the source tree, not from the build folder.
  const QString Doc =
      QString::fromUtf8(ReadAll(QStringLiteral(LUMORA_SOURCE_DIR "/docs/profile-format.md")));
  // The lazy group together with DotMatchesEverythingOption takes the first xml fenced block,
  // across line breaks, and stops at its closing fence.
  const QRegularExpressionMatch Match =
      QRegularExpression(QStringLiteral("```xml\\n(.*?)```"),
                         QRegularExpression::DotMatchesEverythingOption)
          .match(Doc);
  ASSERT_TRUE(Match.hasMatch());
  // Capture 1 is the block body without its fences, written as a profile file named Example.
  WriteAll(FileOf(QStringLiteral("Example")), Match.captured(1).toUtf8());
  Store->LoadProfiles();
  EXPECT_TRUE(Store->LoadMessages().isEmpty()) << Store->LoadMessages().join(u'\n').toStdString();
  const TProfile* P = Entry(*Store, QStringLiteral("Example"));
  ASSERT_TRUE(P);
  // All seven optional records must be present, so an example that left one out would fail here.
  EXPECT_TRUE(P->FormatPointer && P->SizePointer && P->WatermarkPointer && P->CorrectionPointer &&
              P->RenamePointer && P->BorderPointer && P->CropPointer)
      << "the example shows every record";
  // Both watermark layers, text and image, must be filled in.
  ASSERT_TRUE(P->WatermarkPointer->TwmInfo && P->WatermarkPointer->IwmInfo);
}

// ---- Files that are skipped ----

struct BadFileCase {
  // Name is the case label used for the test name.
  const char* Name;
  // FileName is written as given into the profile folder, so it can hold characters that a profile
  // name may not.
  const char* FileName;
  // The value "truncated" acts as a marker and is replaced by half of a real saved file.
  QByteArray Content;
  // Reason only has to appear somewhere in the message, together with the file name.
  const char* Reason;  // part of the message
};
LUMORA_PRINT_CASE(BadFileCase)

class StoreBadFileTest : public StoreTest, public testing::WithParamInterface<BadFileCase> {};

// "Alpha" and "Zulu" sort near the two ends of the folder, so most bad files sort between them,
// which shows that loading carries on past the bad file.
TEST_P(StoreBadFileTest, IsSkippedAndReportedWhileTheOthersLoad) {
  const BadFileCase& C = GetParam();
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Alpha"), MakeFullProfile(TPngFormatInfo{}), false),
            spSaved);
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Zulu"), MakeFullProfile(TBmpFormatInfo{}), false),
            spSaved);
  QByteArray Content = C.Content;
  if (Content == "truncated") {
    const QByteArray Good = ReadAll(FileOf(QStringLiteral("Alpha")));
    // The first half of a good file starts well but stops partway through the document, so the
    // parser only fails near the end of the input.
    Content = Good.left(Good.size() / 2);
  }
  WriteAll(Folder + u'/' + QString::fromUtf8(C.FileName), Content);

  // A new store opened on the folder reads every file from the start, instead of reusing the
  // entries of Store.
  const auto Reloaded = OpenStore(Folder);
  ASSERT_TRUE(Reloaded);
  EXPECT_EQ(Names(*Reloaded), (QStringList{"Alpha", "Zulu"}));
  const QStringList Messages = Reloaded->LoadMessages();
  // Exactly one message: the two good files add none, and the bad file is reported once.
  ASSERT_EQ(Messages.size(), 1) << Messages.join(u'\n').toStdString();
  EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(C.FileName))) << Messages[0].toStdString();
  EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(C.Reason))) << Messages[0].toStdString();
}

// The Reason strings show how messages are worded: parser errors say "not well-formed", the
// unknown root is named as <svg>, and attributes are quoted back with double quotes even when the
// file used single quotes, so mode='middle' is reported as mode="middle"; the last case has valid
// content, but its file name is refused as a profile name.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreBadFileTest,
    testing::Values(
        BadFileCase{"empty", "Empty.xml", "", "not well-formed"},
        BadFileCase{"garbage", "Garbage.xml", "\x89PNG\r\n\x1a\n<<<", "not well-formed"},
        BadFileCase{"truncated", "Cut.xml", "truncated", "not well-formed"},
        BadFileCase{"foreign root", "Drawing.xml",
                    "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg'/>", "<svg>"},
        BadFileCase{"future version", "Future.xml",
                    "<lumora-profile version='2' format='jpg'><jpg/></lumora-profile>",
                    "version 2"},
        BadFileCase{"no version", "Unversioned.xml", "<lumora-profile format='jpg'/>", "version"},
        BadFileCase{"malformed number", "Words.xml",
                    "<lumora-profile version='1'><jpg quality='high'/></lumora-profile>",
                    "quality=\"high\""},
        BadFileCase{"unknown enumeration name", "Align.xml",
                    "<lumora-profile version='1'><watermark><image-watermark>"
                    "<align mode='middle'/></image-watermark></watermark></lumora-profile>",
                    "mode=\"middle\""},
        BadFileCase{"format record of another format", "Mixed.xml",
                    "<lumora-profile version='1' format='png'><jpg/></lumora-profile>", "<jpg>"},
        BadFileCase{"crop with both parts", "Crops.xml",
                    "<lumora-profile version='1'><crop><auto/><manual/></crop></lumora-profile>",
                    "crop"},
        BadFileCase{"name that is not a profile name", "a\\b.xml", "<lumora-profile version='1'/>",
                    "not a valid profile name"}),
    CaseName<BadFileCase>);

// Only regular files ending in lowercase ".xml" count: Upper.XML, Real.xml.bak, notes.txt and the
// folder named folder.xml are all skipped with no message, even though two of them hold a valid
// root.
TEST_F(StoreTest, FilesThatAreNotProfileFilesAreIgnoredSilently) {
  ASSERT_EQ(Store->SaveProfile(QStringLiteral("Real"), MakeFullProfile(TPngFormatInfo{}), false),
            spSaved);
  WriteAll(Folder + QStringLiteral("/notes.txt"), "hello");
  WriteAll(Folder + QStringLiteral("/Upper.XML"), "<lumora-profile version='1'/>");
  WriteAll(Folder + QStringLiteral("/Real.xml.bak"), "<lumora-profile version='1'/>");
  ASSERT_TRUE(QDir(Folder).mkdir(QStringLiteral("folder.xml")));
  Store->LoadProfiles();
  EXPECT_EQ(Names(*Store), QStringList{QStringLiteral("Real")});
  EXPECT_TRUE(Store->LoadMessages().isEmpty()) << Store->LoadMessages().join(u'\n').toStdString();
}

}  // namespace
}  // namespace lumora::test
