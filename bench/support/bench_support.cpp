#include "support/bench_support.h"

#include <cstdlib>
#include <cstring>

namespace lvx::bench {

bool quick() {
  const char* q = std::getenv("QUICK");
  return q && *q && std::strcmp(q, "0") != 0;
}

}  // namespace lvx::bench
