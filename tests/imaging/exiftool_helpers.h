// The metadata round trip of the writers: a sideways source tagged by exiftool, and exiftool's view
// of what a writer kept of it.
#pragma once

#include "imaging/registry.h"
#include "tool_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumora::testing {

// exiftool's numbers (-n) for the tags every round trip checks, and `moreTags` besides.
inline QJsonObject exiftoolTags(const QString& path, const QStringList& moreTags = {}) {
  QStringList arguments{QStringLiteral("-j"),
                        QStringLiteral("-n"),
                        QStringLiteral("-EXIF:Model"),
                        QStringLiteral("-EXIF:Orientation"),
                        QStringLiteral("-EXIF:ExifImageWidth"),
                        QStringLiteral("-EXIF:ExifImageHeight"),
                        QStringLiteral("-IPTC:Keywords"),
                        QStringLiteral("-XMP-dc:Subject")};
  arguments << moreTags << path;
  const ToolRun run = runTool(QStringLiteral("exiftool"), arguments);
  const QString text = run.output.mid(run.output.indexOf(QLatin1Char('[')));
  return QJsonDocument::fromJson(text.toUtf8()).array().at(0).toObject();
}

// Writes `picture` as a JPEG at `path`, tags it as a sideways photo with EXIF, IPTC and XMP (and
// `moreTags` as exiftool assignments) and reads it back with our reader, which turns it upright.
inline void makeSidewaysSource(const QString& path, const QImage& picture,
                               const QStringList& moreTags, imaging::Image& source) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
      << "exiftool is missing: run scripts/deps.sh";
  ASSERT_TRUE(imaging::writeImage(path, picture, imaging::TIOParamsVals{}));
  QStringList arguments{QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Model=Cam 7"),
                        QStringLiteral("-EXIF:Orientation#=6"),
                        QStringLiteral("-IPTC:Keywords=harbour"),
                        QStringLiteral("-XMP-dc:Subject=boats")};
  arguments << moreTags << path;
  const ToolRun tagged = runTool(QStringLiteral("exiftool"), arguments);
  ASSERT_TRUE(tagged.ok) << tagged.output.toStdString();
  auto read = imaging::readImage(path);
  ASSERT_TRUE(read) << read.error().message.toStdString();
  ASSERT_EQ(read->pixels.size(), picture.size().transposed());
  ASSERT_EQ(read->params.orientation, 6);
  source = read.value();
}

// What exiftool must find of the sideways source in a written file (`tags`, from exiftoolTags):
// EXIF and XMP gone when the EXIF was reset, else upright and sized as `upright`; IPTC gone when
// cleared.
inline void expectSidewaysSourceTags(const QJsonObject& tags, QSize upright, bool resetExif,
                                     bool clearIptc) {
  if (resetExif) {
    EXPECT_FALSE(tags.contains(QLatin1String("Model")));
    EXPECT_FALSE(tags.contains(QLatin1String("Subject")));
  } else {
    EXPECT_EQ(tags.value(QLatin1String("Model")).toString(), QStringLiteral("Cam 7"));
    EXPECT_EQ(tags.value(QLatin1String("Orientation")).toInt(), 1);
    EXPECT_EQ(tags.value(QLatin1String("ExifImageWidth")).toInt(), upright.width());
    EXPECT_EQ(tags.value(QLatin1String("ExifImageHeight")).toInt(), upright.height());
    EXPECT_EQ(tags.value(QLatin1String("Subject")).toString(), QStringLiteral("boats"));
  }
  EXPECT_EQ(tags.contains(QLatin1String("Keywords")), !clearIptc);
  if (!clearIptc) {
    EXPECT_EQ(tags.value(QLatin1String("Keywords")).toString(), QStringLiteral("harbour"));
  }
}

}  // namespace lumora::testing
