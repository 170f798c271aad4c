#pragma once
// Whether a picture counts as true colour (more than 8 bits per pixel) for
// the colour and effects dialogs, which refuse the others.

#include "platform/image/work_image.h"

namespace lvx::viewer {

// From what the reader reported for the opened file.
// NOTE: the image layer hands every picture over as 32-bit pixels and does not
// yet report the file's own depth, so every picture counts as true colour.
bool trueColour(const image::Params& reader);

}  // namespace lvx::viewer
