#pragma once
// Tests of windows need an application object; QT_QPA_PLATFORM=offscreen
// keeps them off any display.

namespace lvx::test {

// Creates the process's QApplication once (no-op when one exists).
void ensureQApplication();

}  // namespace lvx::test
