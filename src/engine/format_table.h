// The output formats the program writes, the PDF page sizes, and the file extensions a folder scan
// takes as images. Each is one table; everything else looks things up here.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

#include "base/records.h"

namespace lumora {

struct TFormatTableEntry {
  TImageFormat Format;
  std::string_view Name;        // menus and buttons; a button is named and captioned from it
  std::string_view OptionPage;  // object name of the format's option page
  std::string_view Ext;         // output extension, without the dot
  std::string_view OneDocExt;   // with the dot; empty when the format has no one-document mode
};

// Index = TImageFormat ordinal.
inline constexpr std::array<TFormatTableEntry, kImageFormatCount> kFormatTable{{
    {ifJpg, "Jpeg", "pg_Jpg", "jpg", ""},
    {ifBmp, "Bmp", "pg_Bmp", "bmp", ""},
    {ifPng, "Png", "pg_Png", "png", ""},
    {ifPdf, "Pdf", "pg_Pdf", "pdf", ".pdf"},
    {ifTga, "Tga", "pg_Tga", "tga", ""},
    {ifTiff, "Tiff", "pg_Tiff", "tif", ".tif"},
    {ifGif, "Gif", "pg_Gif", "gif", ".gif"},
    {ifPsd, "Psd", "pg_Psd", "psd", ""},
    {ifPcx, "Pcx", "pg_Pcx", "pcx", ""},
    {ifIco, "Ico", "pg_Ico", "ico", ""},
}};

// The output extension without the dot; empty for a value outside the table.
QString GetFormatExt(int Format);

struct TPdfPageSize {
  std::string_view Caption;  // shown as it stands, typing slips included
  std::int32_t Width;        // points of 1/72 inch (PageW)
  std::int32_t Height;       // pageH
};

// Rows of the PDF page-size list; a PDF profile record stores the row index. The point sizes are
// the table's own, not computed from the captions.
inline constexpr std::array<TPdfPageSize, 13> kPdfPageSizes{{
    {"A0 840 x 1189 mm", 2380, 3360},
    {"A1 594 x 840 mm", 1684, 2380},
    {"A2 420 x 594 mm", 1190, 1684},
    {"A3 279 x 420 mm", 842, 1190},
    {"A4 210 x 279 mm", 595, 842},
    {"A5 148 x 210 mm", 421, 595},
    {"A6 105 x 148 mm", 297, 421},
    {"B5 177 x 250 mm", 501, 709},
    {"Letter 8.5 x 11 inch", 612, 792},
    {"Legal 8.5 x 14 inch", 612, 1008},
    {"Ledger 17 x 11 inch", 1224, 792},
    {"Tabloid 11 x 17 inch", 792, 1224},
    {"Tabloid 17 x 22 inch", 1224, 1728},
}};

// Extensions (lower case, with the dot) of the files a folder scan adds. ".jpeg", ".tiff" and
// ".jpe" are deliberately absent.
inline constexpr auto kInputExtensions = std::to_array<std::string_view>({
    ".tif", ".gif",  ".jpg", ".pcx",   ".bmp",  ".ico",  ".cur", ".png",  ".dcm", ".wmf",
    ".emf", ".tga",  ".pxm", ".wbmp",  ".jp2",  ".j2k",  ".dcx", ".crw",  ".psd", ".iev",
    ".lyr", ".all",  ".wdp", ".avi",   ".mpg",  ".wmv",  ".dpx", ".fits", ".fpx", ".hdf",
    ".mat", ".miff", ".mtv", ".palm",  ".pcl",  ".pict", ".pix", ".pwp",  ".rla", ".sgi",
    ".sun", ".svg",  ".ttf", ".vocar", ".viff", ".xbm",  ".xcf", ".xpm",
});
static_assert(kInputExtensions.size() == 48);

// True when the lower-cased extension of the file name (the last path component, with "/" or "\"
// as separator) is in kInputExtensions. A name without a dot has no extension.
bool IsInputExtension(const QString& FileNameOrPath);

}  // namespace lumora
