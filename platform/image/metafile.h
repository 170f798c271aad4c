#pragma once
// Windows metafiles (WMF, EMF). Headers are read here; drawing happens in a
// helper process of ours with a memory limit and a timeout, so a hostile file
// can at worst fail its own render.

#include "platform/image/format.h"
#include "platform/image/interrupt.h"
#include "platform/image/limits.h"
#include "platform/image/outcome.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

namespace lvx::image::metafile {

struct Header {
  int width = 0;   // the size the picture is drawn at, in pixels
  int height = 0;
};

bool sniffWmf(std::span<const std::uint8_t> bytes);
bool sniffEmf(std::span<const std::uint8_t> bytes);
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, Format format);

// Draws the metafile at its own size in the helper process. `interrupt` is
// asked while it waits for the helper; stopping it ends the helper.
Outcome<QImage> render(const QString& path, Format format, int timeoutMs = 10000, Interrupt* interrupt = nullptr);

}  // namespace lvx::image::metafile
