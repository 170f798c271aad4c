#include "support/fifo_rescue.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::test {

bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

FifoRescuer::FifoRescuer(QStringList fifos, int afterMs) : fifos_(std::move(fifos)) {
  thread_ = std::thread([this, afterMs] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::chrono::steady_clock::now() < deadline) continue;
      // Opening for writing without blocking succeeds only while a reader
      // has the FIFO open, that is, while the code under test waits on it.
      for (const QString& f : fifos_) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          rescued_ = true;
          ::close(fd);
        }
      }
    }
  });
}

FifoRescuer::~FifoRescuer() {
  stop_ = true;
  thread_.join();
}

}  // namespace lvx::test
