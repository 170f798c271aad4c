#pragma once
// The pages of the colour-adjustment and effects dialogs, as rows of one
// table: which set offers which pages, in which order, under which title,
// starting from which values.

#include "viewer/effects_ops.h"
#include "viewer/effects_port.h"

#include <QString>

#include <span>
#include <vector>

namespace lvx::viewer {

enum class PreviewPage {
  Contrast,
  Hsv,
  Hsl,
  Rgb,
  UserFilter,
  Equalize,
  Fft,
  BumpMap,
  Lens,
  Wave,
  Morph,
  Rotate,
};

// A page of the table.
struct PreviewPageRow {
  PreviewPage page;
  PreviewSet set;     // the dialog that offers it
  const char* title;  // its tab's title
  // The values the page starts from. Their kind is the page's own: it picks
  // the operation (effects::process) and the page's controls (the dialog's
  // editors); no two pages share one.
  effects::Params (*start)();
};

// Every page; a set's pages in the order its dialog shows them.
std::span<const PreviewPageRow> previewPages();
// The row of a page.
const PreviewPageRow& pageRow(PreviewPage page);

// The pages of a set, in the order the dialog shows them.
std::vector<PreviewPage> pagesOf(PreviewSet set);

// The dialog's title for a set ("Color Adjust", "Effects").
QString setTitle(PreviewSet set);

// The page's tab title.
QString pageTitle(PreviewPage page);

// The values a page starts from: the colour pages change nothing until a
// control moves; the effect pages start with a visible effect.
effects::Params defaultParams(PreviewPage page);

// The page whose operation these parameters belong to.
PreviewPage pageOf(const effects::Params& params);

}  // namespace lvx::viewer
