#pragma once
// WMF drawing through libwmf's gd device. Kept apart from the Qt code of the
// helper: libwmf's headers define U8/U16/U32 macros that break Qt's headers.

#include <cstdint>
#include <string>
#include <vector>

namespace lvx::metafile_helper {

// Draws a WMF picture stretched to width x height on a white background.
// Fills `argb` with width x height pixels (0xAARRGGBB, opaque); on failure
// returns false and says why in `error`.
bool renderWmf(std::vector<unsigned char>& data, int width, int height, std::vector<std::uint32_t>& argb,
               std::string& error);

}  // namespace lvx::metafile_helper
