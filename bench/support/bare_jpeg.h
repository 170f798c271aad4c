#pragma once
// The anchor of the viewer benchmarks: a JPEG file read whole and decoded at
// full size with libjpeg-turbo's defaults into 32-bit pixels.

#include <QSize>
#include <QString>

namespace lvx::bench {

// Seconds the read and decode took, or < 0 on failure; `size` gets the
// picture's size.
double bareJpegDecode(const QString& path, QSize* size);

}  // namespace lvx::bench
