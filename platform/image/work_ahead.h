#pragma once
// Work a work image can be spared: decodes, resamples and encodes that another
// thread already did on the same input. A worker's work image tells its
// WorkAhead what it did; the window's work image asks its WorkAhead before it
// does the same work itself, and takes the result only for exactly the same
// input (the same file unchanged, the same decoder and scale; the very same
// pixels and size; the same pixels, format and quality), so what it ends up
// with is what it would have made.

#include "platform/image/format.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace lvx::image {

struct Params;
class Interrupt;

class WorkAhead {
 public:
  virtual ~WorkAhead() = default;

  // --- a worker's work image: what it just did ----------------------------
  // A decode of `path` with the decoder of `format` at 1/`denominator`.
  virtual void noteDecoded(const QString& /*path*/, Format /*format*/, int /*denominator*/, const QImage& /*image*/,
                           const Params& /*params*/) {}
  // A resample of the pixels whose QImage::cacheKey() was `from`.
  virtual void noteResampled(qint64 /*from*/, const QImage& /*result*/) {}
  // An encode of the pixels whose QImage::cacheKey() is `image`.
  virtual void noteEncoded(qint64 /*image*/, Format /*format*/, int /*quality*/, const QString& /*extension*/,
                           const QByteArray& /*bytes*/) {}

  // --- the window's work image: what it may take --------------------------
  // A decode another thread is still on may be waited for; a wait asks
  // `interrupt` (may be null) as a decode would, and gives up when it says stop.
  virtual bool takeDecoded(const QString& /*path*/, Format /*format*/, int /*denominator*/,
                           Interrupt* /*interrupt*/, QImage* /*image*/, Params* /*params*/) {
    return false;
  }
  virtual bool takeResampled(const QImage& /*from*/, QSize /*size*/, QImage* /*result*/) { return false; }
  virtual bool takeEncoded(const QImage& /*image*/, Format /*format*/, int /*quality*/, const QString& /*extension*/,
                           QByteArray* /*bytes*/) {
    return false;
  }
};

}  // namespace lvx::image
