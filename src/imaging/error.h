// Error values of the image library. No exception leaves the library: every fallible call returns
// a Result holding either its value or an Error with a kind and a message naming what was wrong.
#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace lumora::imaging {

enum class ErrorKind {
  CannotOpen,   // the file is missing or cannot be read
  Corrupt,      // truncated, inconsistent or malformed content
  Unsupported,  // a valid file using a feature or format we do not read
  TooLarge,     // dimensions beyond the pixel limit, or sizes that overflow
  Aborted,      // the caller's abort flag stopped the work
};

struct Error {
  ErrorKind kind = ErrorKind::Corrupt;
  QString message;
};

QString errorKindName(ErrorKind kind);

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

inline Error makeError(ErrorKind kind, QString message) {
  return Error{kind, std::move(message)};
}

}  // namespace lumora::imaging
