// The output formats the program writes, and the file extensions a folder scan takes as images.
// Each is one table; everything else looks things up here. A format's options are its own table
// in format_options.h.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/format_options.h"
#include "base/records.h"

namespace lumora {

struct TFormatTableEntry {
  TImageFormat Format;
  std::string_view Name;            // menus and buttons; a button is named and captioned from it
  std::string_view OptionPage;      // object name of the format's option page
  std::string_view Ext;             // output extension, without the dot
  std::string_view OneDocExt;       // with the dot; empty when the format has no one-document mode
  std::string_view ProfileElement;  // the element of its record in the profile file
  std::span<const TFormatOption> Options;  // in the order of the profile file's attributes
};

// Index = TImageFormat ordinal.
inline constexpr std::array<TFormatTableEntry, kImageFormatCount> kFormatTable{{
    {ifJpg, "Jpeg", "pg_Jpg", "jpg", "", "jpg", kJpgOptions},
    {ifBmp, "Bmp", "pg_Bmp", "bmp", "", "bmp", kBmpOptions},
    {ifPng, "Png", "pg_Png", "png", "", "png", kPngOptions},
    {ifPdf, "Pdf", "pg_Pdf", "pdf", ".pdf", "pdf", kPdfOptions},
    {ifTga, "Tga", "pg_Tga", "tga", "", "tga", kTgaOptions},
    {ifTiff, "Tiff", "pg_Tiff", "tif", ".tif", "tiff", kTiffOptions},
    {ifGif, "Gif", "pg_Gif", "gif", ".gif", "gif", kGifOptions},
    {ifPsd, "Psd", "pg_Psd", "psd", "", "psd", {}},
    {ifPcx, "Pcx", "pg_Pcx", "pcx", "", "pcx", kPcxOptions},
    {ifIco, "Ico", "pg_Ico", "ico", "", "ico", kIcoOptions},
}};

// The output extension without the dot; empty for a value outside the table.
QString GetFormatExt(int Format);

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
