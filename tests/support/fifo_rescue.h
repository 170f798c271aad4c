#pragma once
// For tests that hand the code a FIFO where a picture should be: makes FIFOs,
// and if the code under test still blocks on one after a few seconds, opens
// it for writing and closes it again, so the blocked open or read returns and
// the test fails instead of hanging.

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace lvx::test {

// Makes a FIFO at `path`; false when it cannot.
bool makeFifo(const QString& path);

class FifoRescuer {
 public:
  explicit FifoRescuer(QStringList fifos, int afterMs = 5000);
  ~FifoRescuer();
  // Whether some FIFO had a reader blocked on it that had to be released.
  bool rescued() const { return rescued_; }

 private:
  QStringList fifos_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> rescued_{false};
  std::thread thread_;
};

}  // namespace lvx::test
