/*
 * Supplies the build's version text, which the build system must define.
 */
#include "platform/product.h"

#ifndef LVX_VERSION
#error "LVX_VERSION comes from the build system's project version"
#endif

namespace lvx::product {

QString version() { return QStringLiteral(LVX_VERSION); }

}  // namespace lvx::product
