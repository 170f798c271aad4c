#pragma once
// The work image: a picture in memory plus the parameters of the last query or
// decode, a JPEG decoding scale and a JPEG quality. Thumbnail building, the
// preview, the slide show, the gallery run and the viewer all use one.

#include "platform/image/format.h"
#include "platform/image/interrupt.h"
#include "platform/image/outcome.h"

#include <QImage>
#include <QString>

namespace lvx::image {

struct Codec;
struct HeaderInfo;
class WorkAhead;

// JPEG decoding scale. The numbers are the historical parameter values.
enum class JpegScale : int {
  Auto = 0,     // the largest reduction that still covers the requested size
  Full = 1,
  Half = 2,
  Quarter = 3,
  Eighth = 4,
};

// 1, 2, 4 or 8 for a fixed scale.
int scaleDenominator(JpegScale scale);

// What the last header query (or decode) found.
struct Params {
  Format format = Format::Unknown;
  int width = 0;
  int height = 0;
  // Bits per pixel of the source as its header declares them: 1, 2, 4 or 8
  // for palette and grey pictures, 15, 16 or 24 for true colour, 32 with
  // alpha; pictures with 16-bit samples report their sum (16 grey, 48 colour,
  // 64 with alpha), grey with alpha 16 or 32. CMYK JPEG pictures and
  // metafiles report 24 (they are shown as true colour); 0 when unknown.
  int bitsPerPixel = 0;
};

class WorkImage {
 public:
  WorkImage();

  // --- pixels -----------------------------------------------------------
  // Format_RGB32 for opaque pictures, Format_ARGB32 when there is alpha.
  const QImage& image() const { return image_; }
  void setImage(const QImage& image);
  void clear();
  bool isEmpty() const { return image_.isNull(); }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }

  // --- parameters ------------------------------------------------------
  const Params& params() const { return params_; }
  JpegScale jpegScale() const { return jpegScale_; }
  void setJpegScale(JpegScale scale) { jpegScale_ = scale; }
  // The size an automatic JPEG scale must still cover.
  void setRequestedSize(int width, int height);
  int jpegQuality() const { return jpegQuality_; }
  void setJpegQuality(int quality);
  // Back to the defaults: JPEG at full size, quality 75, no requested size.
  void setDefaultParams();

  // --- reading -----------------------------------------------------------
  // Reads format, width and height from the file's header without decoding
  // pixels. The format counts only when the content agrees with the extension;
  // otherwise, or when the file cannot be read, it is Unknown (0 x 0). JPEG
  // sizes are those at the current scale (rounded up), upright after EXIF
  // orientation. Updates params().
  Params paramsFromFile(const QString& path);

  // Decodes the file, choosing the decoder by its extension (letter case
  // ignored). An extension without a decoder, or a failed decode, leaves the
  // pixels as they were and says why. JPEG files decode at the current scale.
  // A picture beyond the pixel cap or the memory budget is refused before
  // its pixels are allocated (Status::refused()); a decode the interrupt
  // stops gives Status::interrupted().
  Status loadFromFile(const QString& path);

  // Decodes with the decoder of `format`, whatever the extension.
  Status loadFromFile(const QString& path, Format format);

  // Size of the picture the last successful decode produced (before any
  // resampling): tells at which JPEG scale it was decoded.
  QSize lastDecodeSize() const { return lastDecodeSize_; }

  // --- the memory budget and the interrupt ------------------------------
  // The memory the picture in the work image may take, whatever is made of
  // it (decodeBudget of the picture at full size: a JPEG read at a quarter
  // has the budget of the whole picture).
  std::int64_t budget() const { return budget_; }
  // Whether the picture held and a resample of it to `size` fit its budget.
  bool resampleFits(QSize size) const;
  // The interrupt decodes and resamples of large pictures ask (null: none).
  // Not owned; see InterruptScope.
  void setInterrupt(Interrupt* interrupt) { interrupt_ = interrupt; }
  // Pictures of fewer pixels than this (at full size) decode and resample in
  // a few milliseconds: they do not ask the interrupt.
  static constexpr std::int64_t kInterruptFromPixels = 4'000'000;
  Interrupt* interrupt() const { return interrupt_; }

  // --- processing --------------------------------------------------------
  // Resamples with Lanczos-3. A side of -1 follows the other:
  // other side x current size of that side / current size of the other side,
  // in integers, truncated (at least 1). A result that would not fit the
  // budget beside the picture is refused. A resample the interrupt stops
  // leaves the work image empty.
  Status resample(int width, int height);

  // Resamples for the screen: a picture below kInterruptFromPixels with Qt's
  // smooth filter (fast, and a copy of it is small), a larger one as
  // resample() does (in place, within the budget, asking the interrupt).
  Status resampleForDisplay(int width, int height);

  // --- writing -----------------------------------------------------------
  // Encodes by the extension: .jpg .jpeg JPEG (at jpegQuality()), .png, .gif,
  // .tif .tiff (LZW), .bmp, .pcx, .tga, .pxm .ppm .pgm .pbm. Any other
  // extension writes nothing. Files are replaced atomically.
  Status saveToFile(const QString& path);
  Status saveToFile(const QString& path, Format format);
  // The bytes saveToFile() would write for a file with `extension` (dot
  // included), without writing them.
  Outcome<QByteArray> encoded(Format format, const QString& extension);

  // Whether saves flush the file to disk before it replaces the old one
  // (default true, for the user's own pictures). Thumbnail building turns it
  // off: a lost thumbnail is rebuilt, and a flush per thumbnail is slow.
  void setDurableWrites(bool durable) { durableWrites_ = durable; }
  bool durableWrites() const { return durableWrites_; }

  // --- work done ahead ---------------------------------------------------
  // Not owned; null: none. See WorkAhead and WorkAheadScope.
  void setWorkAhead(WorkAhead* ahead) { ahead_ = ahead; }
  WorkAhead* workAhead() const { return ahead_; }

 private:
  // The reduction a format that decodes reduced (JPEG) uses at the current
  // scale; 1 for every other format.
  int denominatorFor(const Codec& codec, const HeaderInfo& header) const;

  QImage image_;
  Params params_;
  JpegScale jpegScale_ = JpegScale::Full;
  int requestedWidth_ = 0;
  int requestedHeight_ = 0;
  int jpegQuality_ = 75;
  QSize lastDecodeSize_;
  bool durableWrites_ = true;
  WorkAhead* ahead_ = nullptr;
  std::int64_t budget_ = 0;
  Interrupt* interrupt_ = nullptr;
};

// Sets a work image's WorkAhead for as long as it lives, and puts back the one
// before (a loop nested inside another's message serving has its own).
class WorkAheadScope {
 public:
  WorkAheadScope(WorkImage& work, WorkAhead* ahead) : work_(work), before_(work.workAhead()) {
    work.setWorkAhead(ahead);
  }
  ~WorkAheadScope() { work_.setWorkAhead(before_); }
  WorkAheadScope(const WorkAheadScope&) = delete;
  WorkAheadScope& operator=(const WorkAheadScope&) = delete;

 private:
  WorkImage& work_;
  WorkAhead* before_;
};

// Sets a work image's interrupt for as long as it lives, and puts back the
// one before (a load nested inside another's message serving has its own).
class InterruptScope {
 public:
  InterruptScope(WorkImage& work, Interrupt& interrupt) : work_(work), before_(work.interrupt()) {
    work.setInterrupt(&interrupt);
  }
  ~InterruptScope() { work_.setInterrupt(before_); }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  WorkImage& work_;
  Interrupt* before_;
};

}  // namespace lvx::image
