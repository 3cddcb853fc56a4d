// Environment variables changed for one test and put back as they were afterwards (also when
// they were not set at all), so folder lookups can point at a temporary folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace lumora::test {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    // Newest first, so a variable changed twice ends with its very first value.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->set)
        qputenv(it->name.constData(), it->value);
      else
        qunsetenv(it->name.constData());
    }
  }

  void set(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
  }
  void unset(const char* name) {
    remember(name);
    qunsetenv(name);
  }

 private:
  struct Saved {
    QByteArray name;
    QByteArray value;
    bool set;
  };
  void remember(const char* name) {
    saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
  }
  std::vector<Saved> saved_;
};

}  // namespace lumora::test
