// Program data (const.dat), the add-images filter (filter.xml) and the Qt form of the filter.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "shell/program_data.h"

namespace lumora {
namespace {

// Writes Bytes to Name inside Dir and returns the path. A failed open is only a non-fatal failure
// and the path is still returned, so the loader under test then meets a missing or empty file.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
  const QString Path = Dir.filePath(Name);
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(Bytes);
  return Path;
}

// Each line is split at its first "=" into key and value. Keys match by exact case without
// trimming, and a repeated key keeps its last value; "appname" therefore leaves AppName as the
// first line set it.
TEST(ProgramData, ReadsKeysSplitAtTheFirstEqualsSignWithoutTrimming) {
  QTemporaryDir Dir;
  const QString Path = WriteFile(Dir, "const.dat",
                                 "[Settings]\n"
                                 "AppName=Lumora Image Converter\n"
                                 "VersionInfo = 1.0\n"         // key "VersionInfo " sets nothing
                                 "AppHelpURL=https://x/?a=b\n"  // the second "=" stays in the value
                                 "AppFeedbackURL=https://feedback\n"
                                 "appname=lower case key is another key\n"
                                 "AppCopyright=first\n"
                                 "AppCopyright=second\n"
                                 "AppFAQUR\n"  // no "=": key is the whole line, value empty
                                 "AppDownloadFAQUR=faq\n");
  const std::optional<TProgramInfo> Info = LoadProgramData(Path);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->AppName, "Lumora Image Converter");
  EXPECT_EQ(Info->VersionInfo, "");
  EXPECT_EQ(Info->AppHelpURL, "https://x/?a=b");
  EXPECT_EQ(Info->FeedbackURL, "https://feedback");
  EXPECT_EQ(Info->AppCopyright, "second");
  EXPECT_EQ(Info->FAQUR, "");
  EXPECT_EQ(Info->DownloadFAQUR, "faq");
}

TEST(ProgramData, MissingFileGivesNothing) {
  QTemporaryDir Dir;
  EXPECT_FALSE(LoadProgramData(Dir.filePath("const.dat")));
  // With no loaded data the application name falls back to the same text the file gave in the test
  // above.
  EXPECT_EQ(AppNameOf(nullptr), "Lumora Image Converter");
}

// An entry is kept only when it has a Name and its first child carries a Value. The element's own
// tag does not matter: "Anything" counts, "Late" does not. Each kept entry adds "Name|masks|" in
// document order.
TEST(ImageFilter, JoinsValidEntriesInDocumentOrder) {
  QTemporaryDir Dir;
  const QString Path = WriteFile(Dir, "filter.xml",
                                 R"(<?xml version="1.0"?>
<Filters>
  <Filter Name="All images"><Extension Value="*.jpg;*.png"/></Filter>
  <Anything Name="JPEG"><Extension Value="*.jpg;*.jpeg"/><Other/></Anything>
  <Filter><Extension Value="*.nameless"/></Filter>
  <Filter Name="Late"><Other/><Extension Value="*.late"/></Filter>
  <Filter Name="NoValue"><Extension/></Filter>
  <Filter Name="Empty"/>
  <Filter Name="TIFF"><Extension Value="*.tif"/></Filter>
</Filters>)");
  EXPECT_EQ(LoadImageFilter(Path),
            QString("All images|*.jpg;*.png|JPEG|*.jpg;*.jpeg|TIFF|*.tif|"));
}

TEST(ImageFilter, MissingOrBrokenFileGivesNothing) {
  QTemporaryDir Dir;
  EXPECT_FALSE(LoadImageFilter(Dir.filePath("filter.xml")));
  EXPECT_FALSE(LoadImageFilter(WriteFile(Dir, "bad.xml", "<Filters><Filter Name=")));
}

// Each "description|masks|" pair becomes "description (masks, spaces for semicolons)", and pairs
// are joined by ";;". A description that already shows its masks in parentheses keeps its text as
// it is.
TEST(ImageFilter, QtFormListsMasksInParentheses) {
  EXPECT_EQ(ToQtFileFilter("All images|*.jpg;*.png|TIFF (*.tif)|*.tif|"),
            "All images (*.jpg *.png);;TIFF (*.tif)");
  EXPECT_EQ(ToQtFileFilter(""), "");
}

}  // namespace
}  // namespace lumora
