#pragma once
// Serves pending window messages through the Qt event loop.

#include "platform/ports.h"

namespace lvx::widgets {

class QtMessagePump : public IMessagePump {
 public:
  // QCoreApplication::processEvents(): runs every pending handler once.
  void processEvents() override;
};

}  // namespace lvx::widgets
