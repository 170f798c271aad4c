#pragma once
// Tests of windows need an application object; QT_QPA_PLATFORM=offscreen
// keeps them off any display.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace lvx::test {

// Creates the process's QApplication once (no-op when one exists).
void ensureQApplication();

// What a test run again in a child process printed and returned.
struct ChildRun {
  bool finished = false;  // within two minutes
  int exitCode = -1;
  QByteArray output;
};

// Runs the tests matching `filter` of this test program again in a child
// process whose offscreen window system has one screen of `logical` size and
// pixel ratio `dpr`; the child finds the environment variable `marker` set.
ChildRun runOnScreen(QSize logical, int dpr, const char* marker, const QString& filter);

}  // namespace lvx::test
