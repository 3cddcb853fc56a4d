#include "shell/skin.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "shell/shell_resources.h"

namespace lumora {

namespace {
// A skin is a few kilobytes of text; anything far larger is not one of ours.
constexpr qint64 kMaxSkinBytes = 4 * 1024 * 1024;
}  // namespace

TSkinKind SkinKindOf(const QString& FileName) {
  const QString Suffix = QFileInfo(FileName).suffix().toLower();
  if (Suffix == QLatin1String("skn")) return TSkinKind::skCompressed;
  if (Suffix == QLatin1String("ini")) return TSkinKind::skPlain;
  return TSkinKind::skNone;
}

std::optional<QString> LoadSkinStyleSheet(const QString& FileName) {
  if (FileName.isEmpty()) return std::nullopt;
  const TSkinKind Kind = SkinKindOf(FileName);
  if (Kind == TSkinKind::skNone) return std::nullopt;
  QFile File(FileName);
  if (File.size() > kMaxSkinBytes || !File.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray Bytes = File.readAll();
  if (Kind == TSkinKind::skCompressed) {
    // qUncompress trusts the length prefix; refuse one that claims more than a skin can be.
    if (Bytes.size() < 4) return std::nullopt;
    const quint32 Claimed = (quint32(quint8(Bytes[0])) << 24) | (quint32(quint8(Bytes[1])) << 16) |
                            (quint32(quint8(Bytes[2])) << 8) | quint32(quint8(Bytes[3]));
    if (Claimed > kMaxSkinBytes) return std::nullopt;
    Bytes = qUncompress(Bytes);
    if (Bytes.isEmpty()) return std::nullopt;
  }
  return QString::fromUtf8(Bytes);
}

QByteArray PackSkin(const QString& StyleSheet) { return qCompress(StyleSheet.toUtf8(), 9); }

bool ApplySkin(QWidget& Window, const QString& SkinName) {
  const std::optional<QString> Sheet = LoadSkinStyleSheet(SkinName);
  if (!Sheet) return false;
  InitShellResources();  // the sheet's images come from the program's resources
  Window.setStyleSheet(*Sheet);
  return true;
}

bool ApplyApplicationSkin(const QString& SkinName) {
  const std::optional<QString> Sheet = LoadSkinStyleSheet(SkinName);
  InitShellResources();
  if (auto* App = qobject_cast<QApplication*>(QCoreApplication::instance()))
    App->setStyleSheet(Sheet.value_or(QString()));
  return Sheet.has_value();
}

}  // namespace lumora
