#pragma once
// GIF encoding through libvips (palette quantisation and LZW by its cgif
// writer). The libvips headers stay inside gif_writer.cpp: GLib's headers
// clash with Qt's keyword macros.

#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>

namespace lvx::image::gif {

// Encodes a picture as a single-frame GIF: at most 256 colours (a picture
// with fewer colours keeps them exactly), transparency where alpha is below
// half. Safe to call from any thread.
Outcome<QByteArray> encode(const QImage& image);

}  // namespace lvx::image::gif
