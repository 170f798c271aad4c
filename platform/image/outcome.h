#pragma once
// Results of image operations: a value, or nothing and a reason a user can read.

#include <QString>
#include <optional>
#include <utility>

namespace lvx::image {

// Why an operation gave nothing, for callers that treat the cases apart.
enum class Failure : unsigned char {
  None,
  Failed,       // unreadable, damaged, unsupported, a write that failed
  Refused,      // within its limits it would not fit: larger than the pixel
                // cap or more memory than one picture may take
  Interrupted,  // its Interrupt asked it to stop
};

struct Status {
  bool ok = false;
  QString error;  // empty when ok
  Failure kind = Failure::None;
  static Status success() { return {true, {}, Failure::None}; }
  static Status failure(QString why, Failure kind = Failure::Failed) { return {false, std::move(why), kind}; }
  // The failure of an outcome, with its kind.
  template <class O>
  static Status failureOf(const O& outcome) {
    return {false, outcome.error, outcome.kind};
  }
  bool isRefused() const { return kind == Failure::Refused; }
  bool isInterrupted() const { return kind == Failure::Interrupted; }
  explicit operator bool() const { return ok; }
};

template <class T>
struct Outcome {
  std::optional<T> value;
  QString error;
  Failure kind = Failure::None;
  static Outcome success(T v) { return {std::move(v), {}, Failure::None}; }
  static Outcome failure(QString why) { return {std::nullopt, std::move(why), Failure::Failed}; }
  // Not attempted: the picture would not fit the pixel cap or the memory budget.
  static Outcome refused(QString why) { return {std::nullopt, std::move(why), Failure::Refused}; }
  static Outcome interrupted() { return {std::nullopt, interruptedText(), Failure::Interrupted}; }
  // Another operation's failure, of the same kind.
  template <class U>
  static Outcome failureOf(const Outcome<U>& other) {
    return {std::nullopt, other.error, other.kind};
  }
  static Outcome failureOf(const Status& other) { return {std::nullopt, other.error, other.kind}; }
  bool isRefused() const { return kind == Failure::Refused; }
  bool isInterrupted() const { return kind == Failure::Interrupted; }
  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }

  static QString interruptedText() { return QStringLiteral("Stopped before the picture was complete"); }
};

}  // namespace lvx::image
