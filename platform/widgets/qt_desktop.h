#pragma once
// The desktop's own programs through Qt: web pages and local files open in
// the default browser, mailto: addresses in the mail program.

#include "platform/ports.h"

namespace lvx::widgets {

class QtDesktop : public IDesktop {
 public:
  bool openUrl(const QUrl& url) override;
};

}  // namespace lvx::widgets
