/*
 * Draws a WMF picture into a width x height buffer through libwmf's gd device and turns gd's
 * pixels into opaque ARGB on white. renderWmf creates a libwmf instance with the gd drawing
 * functions, the font folders below and the PostScript font mapping, opens the bytes in memory,
 * scans them for a bounding box, then plays them into a gd image of the requested size. Api owns
 * the instance, so every early return destroys it. opaqueOnWhite blends each gd pixel over white.
 */
#include "platform/metafile_helper/wmf_render.h"

extern "C" {
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace lvx::metafile_helper {
namespace {

// libwmf maps every font of a picture to one of the 13 standard PostScript
// fonts and loads that font's file from its font folders. Its own mapping
// names Type 1 files that are rarely installed; these metric-compatible
// TrueType fonts (Liberation, DejaVu) stand in for them.
wmfMapping kPostScriptFonts[] = {
    {const_cast<char*>("Times-Roman"), const_cast<char*>("LiberationSerif-Regular.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Times-Italic"), const_cast<char*>("LiberationSerif-Italic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Times-Bold"), const_cast<char*>("LiberationSerif-Bold.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Times-BoldItalic"), const_cast<char*>("LiberationSerif-BoldItalic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Helvetica"), const_cast<char*>("LiberationSans-Regular.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Helvetica-Oblique"), const_cast<char*>("LiberationSans-Italic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Helvetica-Bold"), const_cast<char*>("LiberationSans-Bold.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Helvetica-BoldOblique"), const_cast<char*>("LiberationSans-BoldItalic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Courier"), const_cast<char*>("LiberationMono-Regular.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Courier-Oblique"), const_cast<char*>("LiberationMono-Italic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Courier-Bold"), const_cast<char*>("LiberationMono-Bold.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Courier-BoldOblique"), const_cast<char*>("LiberationMono-BoldItalic.ttf"), FT_ENCODING_UNICODE},
    {const_cast<char*>("Symbol"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_UNICODE},
    {nullptr, nullptr, FT_ENCODING_NONE},
};

// Null-terminated, as libwmf's folder list is read up to the first null.
char* kFontFolders[] = {
    const_cast<char*>("/usr/share/fonts/truetype/liberation"),
    const_cast<char*>("/usr/share/fonts/truetype/liberation2"),
    const_cast<char*>("/usr/share/fonts/truetype/dejavu"),
    nullptr,
};

std::uint32_t opaqueOnWhite(int gdPixel) {
  // gd true colour: 7-bit alpha on top (0 opaque, 127 transparent), then RGB.
  const auto p = static_cast<std::uint32_t>(gdPixel);
  // gd alpha runs 0 (opaque) to 127 (transparent), so it is the weight of white in the blend
  // below.
  const std::uint32_t transparency = (p >> 24) & 0x7F;
  auto channel = [&](int shift) {
    const std::uint32_t c = (p >> shift) & 0xFF;
    // Mixes the channel toward 255 by the transparency; for example c = 0 at transparency 64 gives
    // (0 x 63 + 255 x 64) / 127 = 16320 / 127 = 128 (truncated), while 127 gives pure white and 0
    // leaves c.
    return (c * (127 - transparency) + 255 * transparency) / 127;
  };
  // The alpha byte is always set to 0xFF, since the blend has already removed any transparency.
  return 0xFF000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Owns the libwmf instance for one drawing.
class Api {
 public:
  ~Api() {
    if (api_) wmf_api_destroy(api_);
  }
  // wmf_api_create fills this slot; whatever it stores is destroyed by ~Api even when creation
  // reports an error.
  wmfAPI** slot() { return &api_; }
  wmfAPI* get() const { return api_; }

 private:
  wmfAPI* api_ = nullptr;
};

}  // namespace

bool renderWmf(std::vector<unsigned char>& data, int width, int height, std::vector<std::uint32_t>& argb,
               std::string& error) {
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  options.fontdirs = kFontFolders;
  options.font.ps = kPostScriptFonts;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG;

  Api api;
  // A null instance after a reported success is refused as well, so later calls never get a null
  // pointer.
  if (wmf_api_create(api.slot(), flags, &options) != wmf_E_None || !api.get()) {
    error = "The WMF library could not start";
    return false;
  }
  wmfAPI* w = api.get();
  if (wmf_mem_open(w, data.data(), static_cast<long>(data.size())) != wmf_E_None) {
    error = "The WMF file cannot be read";
    return false;
  }
  wmfD_Rect bbox{};
  // The scan fills bbox, which then becomes both the device's bounds and the area the play draws.
  if (wmf_scan(w, 0, &bbox) != wmf_E_None) {
    error = "The WMF file is damaged or uses missing fonts";
    return false;
  }
  wmf_gd_t* device = WMF_GD_GetData(w);
  // Set after the scan and before the play: the gd device draws into an image of exactly width x
  // height covering bbox.
  device->type = wmf_gd_image;
  device->width = static_cast<unsigned int>(width);
  device->height = static_cast<unsigned int>(height);
  device->bbox = bbox;
  if (wmf_play(w, 0, &bbox) != wmf_E_None || !device->gd_image) {
    error = "The WMF picture cannot be drawn";
    return false;
  }
  const int* pixels = wmf_gd_image_pixels(device->gd_image);
  if (!pixels) {
    error = "The WMF picture cannot be drawn";
    return false;
  }
  // The read below assumes the gd image holds width x height pixels, as set on the device above.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  argb.resize(count);
  for (std::size_t i = 0; i < count; ++i) argb[i] = opaqueOnWhite(pixels[i]);
  return true;
}

}  // namespace lvx::metafile_helper
