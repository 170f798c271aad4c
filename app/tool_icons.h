#pragma once
// The tool bar's icons, drawn as simple vector shapes (no image files).

#include <QIcon>

namespace lvx::app {

enum class ToolIcon { Options, SlideShow, HtmlPages, Smaller, Larger };

// A 20 x 20 icon (drawn at twice the size for dense screens).
QIcon toolIcon(ToolIcon kind);

}  // namespace lvx::app
