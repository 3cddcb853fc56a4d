/*
 * Holds the row captions of the format pages' option lists as one static table of control object
 * names and source texts. Each entry pairs a list's object name with its rows in index order. A
 * stored option is the row index, so inserting or reordering rows changes what saved indices mean.
 * QT_TRANSLATE_NOOP only marks a text for extraction into the lumora::TFormatPanel context and
 * yields the text unchanged, so translation happens where the rows are shown. FormatOptionLists
 * hands the whole table out as a read-only view.
 */
#include "shell/panels/format_option_lists.h"

#include <QtGlobal>

namespace lumora {

namespace {

// Thirteen entries. Plain digit rows, such as the middle compression levels "1" to "8", are not
// marked because there is nothing to translate. Their index still equals the level, e.g. row 3 of
// cbb_pngCompression is "3", just as row 0 is level 0 and row 9 is level 9.
const TFormatOptionList kOptionLists[] = {
    {"cbb_bmpBitDepth",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "4(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "1(Indexed)")}},
    {"cbb_bmpCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE(Only 16 or 256 color bitmap)")}},
    {"cbb_pngBitDepth",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "32(True color, RGBA)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)")}},
    {"cbb_pngCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "0(No compression)"), "1", "2", "3", "4", "5", "6",
      "7", "8", QT_TRANSLATE_NOOP("lumora::TFormatPanel", "9(Best compression)")}},
    {"cbb_pngFilter",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "None"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Sub"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Paeth"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Up"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Avg"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "All")}},
    {"cbb_pdfCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G4Fax(Only black/white images)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3Fax(Only black/white images)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "DCT-jpeg(Only color images)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "LZW")}},
    {"cbb_tgaBitDepth",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "32(True color, RGBA)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)")}},
    {"cbb_tgaCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE Compression")}},
    // The order is the TIFF writer's compression order, so the index is the writer's value.
    {"cbb_tifCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "CCITT1D(Black/white)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3FAX1D(Black/white)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G3FAX2D(Black/white)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "G4FAX(Black/white)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "LZW"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "OLDJPEG(True color)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "JPEG(True color)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "PACKBITS"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "ZIP"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "DEFLATE)")}},
    {"cbb_tifBitDepth",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "4(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "1(Indexed)")}},
    {"cbb_tifZipLevel",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Fastest"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Normal"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Max")}},
    {"cbb_pcxBitDepth",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "24(True color, RGB)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "8(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "4(Indexed)"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "1(Indexed)")}},
    // Never shown: PCX output is always run-length compressed.
    {"cbb_pcxCompression",
     {QT_TRANSLATE_NOOP("lumora::TFormatPanel", "Uncompressed"),
      QT_TRANSLATE_NOOP("lumora::TFormatPanel", "RLE")}},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run and lists the entries in
// declaration order; an entry is found by its Control name.
std::span<const TFormatOptionList> FormatOptionLists() {
  return kOptionLists;
}

}  // namespace lumora
