// Readable ctest names for table cases that carry a `const char* Name`.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace lumora::test {

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& Info) {
  std::string Name;
  for (const char* P = Info.param.Name; *P; ++P) {
    if (std::isalnum(static_cast<unsigned char>(*P)))
      Name += *P;
    else if (!Name.empty() && Name.back() != '_')
      Name += '_';
  }
  while (!Name.empty() && Name.back() == '_')
    Name.pop_back();
  return Name;
}

}  // namespace lumora::test

// Cases print as their name in failure messages.
#define LUMORA_PRINT_CASE(Type)                          \
  inline void PrintTo(const Type& C, std::ostream* Os) { \
    *Os << C.Name;                                       \
  }
