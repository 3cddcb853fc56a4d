#include "shell/skin.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include "shell/shell_resources.h"

namespace lumora {

namespace {
// A skin is a few kilobytes of text; anything far larger is not one of ours.
constexpr qint64 kMaxSkinBytes = 4 * 1024 * 1024;

// Rich-text anchors draw in the palette's link colour, which a style sheet cannot set, and a
// widget styled by a sheet takes its palette from the application's, not from its parent. So the
// program-wide skin sets the application's link colour to the one the skin states on labels
// marked link="true", read back from two probe labels polished under the sheet; the style's own
// link colour when the skin gives link labels no colour of their own.
QColor SkinLinkColour() {
  QLabel Plain;
  QLabel Link;
  Link.setProperty("link", true);
  Plain.ensurePolished();
  Link.ensurePolished();
  const QColor Colour = Link.palette().color(QPalette::WindowText);
  if (Colour != Plain.palette().color(QPalette::WindowText)) return Colour;
  return QApplication::style()->standardPalette().color(QPalette::Link);
}

QPalette WithLinkColour(QPalette Palette, const QColor& Colour) {
  Palette.setColor(QPalette::Link, Colour);
  Palette.setColor(QPalette::LinkVisited, Colour);
  return Palette;
}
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

QByteArray PackSkin(const QString& StyleSheet) {
  return qCompress(StyleSheet.toUtf8(), 9);
}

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
  if (auto* App = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    App->setStyleSheet(Sheet.value_or(QString()));
    QApplication::setPalette(WithLinkColour(QApplication::palette(), SkinLinkColour()));
  }
  return Sheet.has_value();
}

}  // namespace lumora
