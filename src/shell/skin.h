// Skins: a window's look as a Qt style sheet kept in a file. A ".skn" file holds the style sheet
// compressed with qCompress (UTF-8 inside), an ".ini" file holds it as plain UTF-8 text. Images a
// sheet needs come from the program's resources (":/lumora/...").
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace lumora {

enum class TSkinKind { skNone, skCompressed, skPlain };

// By the file's extension, compared without case: ".skn" compressed, ".ini" plain, else none.
TSkinKind SkinKindOf(const QString& FileName);

// The style sheet of a skin file; nothing when the name is empty, the file is missing or
// unreadable, its extension is neither, or a ".skn" does not decompress.
std::optional<QString> LoadSkinStyleSheet(const QString& FileName);

// The bytes of a ".skn" file for a style sheet.
QByteArray PackSkin(const QString& StyleSheet);

// Gives one window (and its children) the skin's look; returns false and leaves the window's
// look alone when the skin cannot be loaded.
bool ApplySkin(QWidget& Window, const QString& SkinName);

// Gives every window of the program the skin's look, message boxes included; the built-in look
// when the skin cannot be loaded (returns false then). Rich-text links take the colour the skin
// gives labels marked link="true" (the style's own link colour when it gives none).
bool ApplyApplicationSkin(const QString& SkinName);

}  // namespace lumora
