#pragma once
// The product's own addresses and the build's version record, in one place.

#include <QString>
#include <QUrl>

namespace lvx::product {

inline constexpr char kName[] = "Lumivex";
inline constexpr char kHomePage[] = "https://www.lumivex.org/";
// Shown in the about box beside "Contact Us".
inline constexpr char kContactAddress[] = "info@lumivex.org";
// Where "Contact Us" writes to.
inline constexpr char kSupportAddress[] = "support@lumivex.org";

// "mailto:<support address>?subject=Support".
inline QUrl supportMail() {
  return QUrl(QStringLiteral("mailto:%1?subject=Support").arg(QLatin1String(kSupportAddress)));
}

// The version record of this build (the project version the build system
// was given, e.g. "1.1.0.0").
QString version();

}  // namespace lvx::product
