/*
 * Treats a reported depth of 0 as unknown, and counts it as true colour.
 */
#include "viewer/true_colour.h"

namespace lvx::viewer {

bool trueColour(const image::Params& reader) { return reader.bitsPerPixel == 0 || reader.bitsPerPixel > 8; }

}  // namespace lvx::viewer
