// The Border module's texts in the module list: the full summary (the entry's hint) and the short
// caption, with the colour named as the settings show it.
#pragma once

#include <QString>

#include "base/records.h"

namespace lumora {

// A named standard colour ("clRed"), or "$" and eight hexadecimal digits of 0x00BBGGRR.
QString ColorText(TColor Color);

// "None" when ApplyBorder is off; otherwise the colour and one line per side in the unit of
// BorderMethod.
QString BorderSummaryText(const TBorderInfo& Info);
QString ShortBorderSummaryText(const TBorderInfo& Info);

}  // namespace lumora
