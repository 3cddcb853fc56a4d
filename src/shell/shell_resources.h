// The pictures built into the program: the icon set (":/lumora/icons/<name>.svg") and the images
// that skins refer to (":/lumora/skin/..."). Both live in lumora_shell, a static library, so they
// are registered on first use instead of relying on the linker to keep them.
#pragma once

#include <QIcon>
#include <QString>

namespace lumora {

// Registers the icon and skin-image resources; cheap to call again.
void InitShellResources();

// ":/lumora/icons/" + Name + ".svg", e.g. "resize" or "resize-off".
QString LumoraIconPath(const QString& Name);

// The named icon of the set; a null icon when the set has no such picture.
QIcon LumoraIcon(const QString& Name);

// "format-" + the output extension of a TImageFormat ordinal ("format-jpg" ... "format-ico");
// empty for a value outside the format table.
QString FormatIconName(int Format);

}  // namespace lumora
