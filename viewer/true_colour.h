#pragma once
// Whether a picture counts as true colour (more than 8 bits per pixel) for
// the colour and effects dialogs, which refuse the others.

#include "platform/image/work_image.h"

namespace lvx::viewer {

// From what the reader reported for the opened file: palette and grey
// pictures of 8 bits or fewer are not; a picture whose depth is unknown (one
// pasted in, for example, is held as 32-bit pixels) is.
bool trueColour(const image::Params& reader);

}  // namespace lvx::viewer
