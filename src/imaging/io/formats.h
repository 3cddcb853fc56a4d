// The format entries the registry lists; each is defined in its own file of this folder.
#pragma once

#include "imaging/format_entry.h"

namespace lumora::imaging {

const FormatEntry& jpegFormat();
const FormatEntry& pngFormat();

}  // namespace lumora::imaging
