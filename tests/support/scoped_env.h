#pragma once
// Sets (or unsets) environment variables for one test and puts the old values
// back when it ends, so a test can point XDG_DATA_HOME or HOME at its sandbox.

#include <QByteArray>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace lvx::test {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.constData(), it->second->constData(), 1);
      else
        ::unsetenv(it->first.constData());
    }
  }

  // `value` unset: the variable is removed.
  ScopedEnv& set(const char* name, std::optional<QByteArray> value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(QByteArray(name), old ? std::optional<QByteArray>(QByteArray(old)) : std::nullopt);
    if (value)
      ::setenv(name, value->constData(), 1);
    else
      ::unsetenv(name);
    return *this;
  }

 private:
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace lvx::test
