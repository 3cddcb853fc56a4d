// The layout of lumora-cli --help: one option a line, its description in a column, wrapped.
#pragma once

#include <QString>

namespace lumora::cli {

// "  -o, --output DIR          description [default]", wrapped at 100 columns with the
// description's column kept. Short may be empty; Value is the name of the option's value, empty
// for a flag.
QString HelpLine(const QString& Short, const QString& Long, const QString& Value,
                 const QString& Description);

}  // namespace lumora::cli
