// The format entries the registry lists; each is defined in its own file of this folder.
#pragma once

#include "imaging/format_entry.h"

namespace lumora::imaging {

// One line per format; registry.cpp lists them in detection order.
const FormatEntry& jpegFormat();
const FormatEntry& pngFormat();
const FormatEntry& bmpFormat();
const FormatEntry& icoFormat();
const FormatEntry& curFormat();
const FormatEntry& tiffFormat();
const FormatEntry& gifFormat();
const FormatEntry& pcxFormat();
const FormatEntry& dcxFormat();
const FormatEntry& tgaFormat();
const FormatEntry& psdFormat();
const FormatEntry& pnmFormat();
const FormatEntry& wbmpFormat();
const FormatEntry& jpeg2000Format();
const FormatEntry& cameraRawFormat();
const FormatEntry& webpFormat();
const FormatEntry& heifFormat();
const FormatEntry& svgFormat();
const FormatEntry& xpmFormat();
const FormatEntry& xbmFormat();
// Written only.
const FormatEntry& pdfFormat();

}  // namespace lumora::imaging
