#include "viewer/true_colour.h"

namespace lvx::viewer {

bool trueColour(const image::Params&) { return true; }

}  // namespace lvx::viewer
