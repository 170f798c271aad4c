#pragma once
// Results of image operations: a value, or nothing and a reason a user can read.

#include <QString>
#include <optional>
#include <utility>

namespace lvx::image {

struct Status {
  bool ok = false;
  QString error;  // empty when ok
  static Status success() { return {true, {}}; }
  static Status failure(QString why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

template <class T>
struct Outcome {
  std::optional<T> value;
  QString error;
  static Outcome success(T v) { return {std::move(v), {}}; }
  static Outcome failure(QString why) { return {std::nullopt, std::move(why)}; }
  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

}  // namespace lvx::image
