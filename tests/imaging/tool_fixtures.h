// Fixtures written at test time by the formats' own command-line encoders, so that the readers
// are checked against files their libraries did not write for us.
#pragma once

#include "read_helpers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace lumora::testing {

struct ToolRun {
  bool ok = false;
  QString output;  // what the tool printed, for the failure message
};

// Runs a program found on PATH and waits for it; not ok when it is missing or fails.
inline ToolRun runTool(const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty())
    return {false, program + QStringLiteral(" is not installed")};
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(60000);
  const QString output = QString::fromLocal8Bit(process.readAll());
  return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
          program + QStringLiteral(": ") + output};
}

inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A little-endian EXIF TIFF structure with IFD 0 holding Model and Orientation.
inline QByteArray exifWithModelAndOrientation(const QByteArray& model, int orientation) {
  QByteArray b("II*\0\x08\0\0\0", 8);
  const auto u16 = [&](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  const auto u32 = [&](quint32 v) {
    for (int i = 0; i < 4; ++i)
      b.append(char((v >> (8 * i)) & 0xFF));
  };
  const QByteArray text = model + '\0';
  u16(2);                                                                   // entries
  u16(0x0110), u16(2), u32(quint32(text.size())), u32(8 + 2 + 2 * 12 + 4);  // Model, after IFD
  u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);                    // Orientation
  u32(0);                                                                   // no next IFD
  b.append(text);
  return b;
}

}  // namespace lumora::testing
