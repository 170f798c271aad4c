#include "slideshow/slide_decoder.h"

#include "slideshow/slide_fit.h"
#include "slideshow/slide_pause.h"

#include <QThread>

#include <utility>

namespace lvx::slideshow {
namespace {

// A safety net only: a finished decode wakes the wait at once.
constexpr int kLoadWaitSliceMs = 100;

image::JpegScale scaleFor(int denominator) {
  switch (denominator) {
    case 2: return image::JpegScale::Half;
    case 4: return image::JpegScale::Quarter;
    case 8: return image::JpegScale::Eighth;
    default: return image::JpegScale::Full;
  }
}

}  // namespace

Slide decodeSlide(const QString& path, QSize screen, image::Interrupt* interrupt) {
  Slide slide;
  slide.path = path;
  image::WorkImage work;  // full scale: the header gives the picture's own size
  work.setInterrupt(interrupt);
  slide.header = work.paramsFromFile(path);
  if (slide.header.format == image::Format::Unknown) return slide;

  // A picture larger than the screen is shown smaller, so a JPEG needs no
  // more than the smallest DCT scale still covering the size it is shown at.
  const int denominator = jpegDenominatorFor(slide.header.width, slide.header.height, screen);
  work.setJpegScale(scaleFor(denominator));
  image::Status decoded = work.loadFromFile(path);
  slide.decodedSize = work.lastDecodeSize();
  if (decoded) {
    // Fitted once here, so that painting it is a copy, and in the work image
    // that decoded it, within the picture's memory budget: no second copy of
    // a large picture.
    const QSize shown = denominator == 1 ? shownSize(work.image().size(), screen)
                                         : shownSize(QSize(slide.header.width, slide.header.height), screen);
    if (!shown.isEmpty() && work.image().size() != shown)
      decoded = work.resampleForDisplay(shown.width(), shown.height());
  }
  if (!decoded) {
    slide.decodedSize = QSize();
    slide.error = decoded.error;
    return slide;
  }
  slide.picture = work.image();
  return slide;
}

// --- inline --------------------------------------------------------------------------

void InlineSlideDecoder::start(const QString& path, QSize screen) {
  ++decodes;
  done_ = decodeSlide(path, screen);
}

Slide InlineSlideDecoder::take() {
  Slide s = std::move(*done_);
  done_.reset();
  return s;
}

// --- worker thread ---------------------------------------------------------------------

ThreadedSlideDecoder::ThreadedSlideDecoder(std::function<void()> onFinished) : onFinished_(std::move(onFinished)) {}

ThreadedSlideDecoder::~ThreadedSlideDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    interruptRunning();
  }
  wake_.notify_all();
  if (thread_) thread_->wait();  // a decode under way stops at its next row
}

void ThreadedSlideDecoder::interruptRunning() {
  if (running_) running_->requestStop();
}

void ThreadedSlideDecoder::start(const QString& path, QSize screen) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_) {
      thread_.reset(QThread::create([this] { run(); }));
      thread_->setObjectName(QStringLiteral("slide decoder"));
      thread_->start();
    }
    interruptRunning();  // its slide is no longer wanted
    job_ = Job{++serial_, path, screen};
    wanted_ = serial_;
    wantedPath_ = path;
    done_.reset();
  }
  wake_.notify_one();
}

QString ThreadedSlideDecoder::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wanted_ != 0 ? wantedPath_ : QString();
}

bool ThreadedSlideDecoder::ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wanted_ != 0 && done_.has_value();
}

Slide ThreadedSlideDecoder::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Slide s = std::move(*done_);
  done_.reset();
  wanted_ = 0;
  wantedPath_.clear();
  return s;
}

void ThreadedSlideDecoder::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  interruptRunning();
  job_.reset();
  done_.reset();
  wanted_ = 0;
  wantedPath_.clear();
}

void ThreadedSlideDecoder::run() {
  for (;;) {
    Job job;
    std::shared_ptr<image::Interrupt> interrupt;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
      if (quit_) return;
      job = std::move(*job_);
      job_.reset();
      running_ = interrupt = std::make_shared<image::Interrupt>();
    }
    Slide slide = decodeSlide(job.path, job.screen, interrupt.get());
    bool wanted = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.reset();
      wanted = job.serial == wanted_ && !interrupt->stopRequested();
      if (wanted) done_ = std::move(slide);
    }
    if (wanted && onFinished_) onFinished_();
  }
}

// --- loader -------------------------------------------------------------------------------

Slide SlideLoader::load(const QString& path) {
  if (!kept_.path.isEmpty() && kept_.path == path) return kept_;
  for (;;) {
    // A handler run while waiting may have started another decode (a show
    // started inside this one): start ours again then.
    if (decoder_.pending() != path) decoder_.start(path, screen_);
    if (decoder_.ready()) break;
    wait_.waitForEvents(kLoadWaitSliceMs);
  }
  kept_ = decoder_.take();
  return kept_;
}

void SlideLoader::prefetch(const QString& path) {
  if (path == kept_.path || path == decoder_.pending()) return;
  decoder_.start(path, screen_);
}

void SlideLoader::reset() {
  kept_ = Slide{};
  decoder_.cancel();
}

}  // namespace lvx::slideshow
