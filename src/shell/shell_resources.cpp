#include "shell/shell_resources.h"

#include <QFile>

#include "base/format_table.h"

// Q_INIT_RESOURCE declares the resource's registration function, which lives in the global
// namespace; it must be expanded outside ours.
static void RegisterShellResources() {
  Q_INIT_RESOURCE(icons);
  Q_INIT_RESOURCE(skin_images);
}

namespace lumora {

void InitShellResources() {
  static const bool Registered = (RegisterShellResources(), true);
  (void)Registered;
}

QString LumoraIconPath(const QString& Name) {
  return QStringLiteral(":/lumora/icons/%1.svg").arg(Name);
}

QIcon LumoraIcon(const QString& Name) {
  InitShellResources();
  const QString Path = LumoraIconPath(Name);
  if (Name.isEmpty() || !QFile::exists(Path)) return QIcon();
  return QIcon(Path);
}

QString FormatIconName(int Format) {
  const QString Ext = GetFormatExt(Format);
  return Ext.isEmpty() ? QString() : QStringLiteral("format-") + Ext;
}

}  // namespace lumora
