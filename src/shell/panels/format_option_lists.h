// The rows of the option lists on the format pages, in index order: a format record holds the
// index of the chosen row, so the order is part of the record's meaning. The PDF page sizes are
// kPdfPageSizes of the format table.
#pragma once

#include <initializer_list>
#include <span>

namespace lumora {

struct TFormatOptionList {
  const char* Control;  // object name of the list
  // Source texts, translated in the "lumora::TFormatPanel" context.
  std::initializer_list<const char*> Rows;
};

std::span<const TFormatOptionList> FormatOptionLists();

}  // namespace lumora
