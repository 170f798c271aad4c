#pragma once
// Decoding slides: the header at full size, the picture decoded for the
// screen (JPEG at a reduced DCT scale when it is shown smaller anyway) and,
// when larger than the screen, fitted inside it once (proportions kept) so
// painting is a copy. Screen sizes are in device pixels. A decode may run on
// a worker thread while the previous slide pauses.

#include "platform/image/work_image.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace lvx::slideshow {

class IEventWait;

struct Slide {
  QString path;
  image::Params header;  // from the file's header at full size; Unknown format: not a picture we know
  QImage picture;        // ready to draw at its size; null when the header is unknown or the decode failed
  QSize decodedSize;     // what the decoder produced, before fitting to the screen
  QString error;         // why `picture` is null after a known header
};

// The whole decode of one slide for a screen of `screen`. Touches no shared
// state, so it may run on any thread. A decode `interrupt` stops gives no
// picture.
Slide decodeSlide(const QString& path, QSize screen, image::Interrupt* interrupt = nullptr);

// Where slides are decoded. One decode is wanted at a time: starting another
// drops the result of the one before.
class ISlideDecoder {
 public:
  virtual ~ISlideDecoder() = default;
  virtual void start(const QString& path, QSize screen) = 0;
  // The path of the decode started last and not yet taken (empty when none).
  virtual QString pending() const = 0;
  virtual bool ready() const = 0;  // the pending decode has finished
  virtual Slide take() = 0;        // its slide (only after ready())
  virtual void cancel() = 0;       // the pending decode is no longer wanted
};

// Decodes inside start(): the show's tests use it.
class InlineSlideDecoder : public ISlideDecoder {
 public:
  void start(const QString& path, QSize screen) override;
  QString pending() const override { return done_ ? done_->path : QString(); }
  bool ready() const override { return done_.has_value(); }
  Slide take() override;
  void cancel() override { done_.reset(); }
  int decodes = 0;

 private:
  std::optional<Slide> done_;
};

// Decodes on one worker thread, made at the first start() and joined when the
// decoder is destroyed. `onFinished` runs on the worker after each decode
// (the show's event wait uses it to wake up). A decode no longer wanted (a
// new start, cancel(), the decoder's end) is interrupted between its rows.
class ThreadedSlideDecoder : public ISlideDecoder {
 public:
  explicit ThreadedSlideDecoder(std::function<void()> onFinished = {});
  ~ThreadedSlideDecoder() override;
  ThreadedSlideDecoder(const ThreadedSlideDecoder&) = delete;
  ThreadedSlideDecoder& operator=(const ThreadedSlideDecoder&) = delete;

  void start(const QString& path, QSize screen) override;
  QString pending() const override;
  bool ready() const override;
  Slide take() override;
  void cancel() override;

 private:
  struct Job {
    std::uint64_t serial = 0;
    QString path;
    QSize screen;
  };
  void run();
  // Stops the decode under way (mutex held).
  void interruptRunning();

  std::function<void()> onFinished_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;         // started, not yet begun by the worker
  std::uint64_t wanted_ = 0;       // serial of the decode whose slide is wanted (0: none)
  QString wantedPath_;
  std::uint64_t serial_ = 0;
  std::optional<Slide> done_;      // the wanted slide, once decoded
  bool quit_ = false;
  std::shared_ptr<image::Interrupt> running_;  // the decode under way
  std::unique_ptr<QThread> thread_;
};

// What the show asks for: the slide of a path, decoded ahead when it was
// prefetched. Waits serve the window system.
class SlideLoader {
 public:
  SlideLoader(ISlideDecoder& decoder, IEventWait& wait) : decoder_(decoder), wait_(wait) {}

  void setScreen(QSize screen) { screen_ = screen; }
  QSize screen() const { return screen_; }

  // The slide of `path`: the one loaded last when it is that path (the probe's
  // picture, shown again by the first turn), the prefetched one, or a fresh
  // decode. Serves messages until it is there.
  Slide load(const QString& path);
  // Starts decoding `path` ahead, unless that is under way already.
  void prefetch(const QString& path);
  // Forgets the kept slide and any decode under way.
  void reset();

 private:
  ISlideDecoder& decoder_;
  IEventWait& wait_;
  QSize screen_{1280, 800};
  Slide kept_;
};

}  // namespace lvx::slideshow
