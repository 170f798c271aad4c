/*
 * Provides a self-removing temporary folder whose paths end in "/", so callers can append relative
 * names directly. Helpers draw a test picture and encode it to bytes in memory. Writing creates
 * missing parent folders; a file that cannot be opened is not reported, and the path is returned
 * anyway.
 */
#include "support/sandbox.h"

#include "platform/fs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>

namespace lvx::test {

Sandbox::Sandbox() {
  root_ = withTrailingSlash(dir_.path());
  // LVX_KEEP_SANDBOX=1 keeps what a test wrote, to look at it afterwards.
  if (qEnvironmentVariableIntValue("LVX_KEEP_SANDBOX") == 1) {
    dir_.setAutoRemove(false);
    std::fprintf(stderr, "sandbox kept: %s\n", qPrintable(root_));
  }
}

QString Sandbox::mkdir(const QString& relative) const {
  const QString p = root_ + relative;
  QDir().mkpath(p);
  return withTrailingSlash(p);
}

QString Sandbox::write(const QString& relative, const QByteArray& bytes) const {
  const QString p = root_ + relative;
  QDir().mkpath(p.left(p.lastIndexOf(QLatin1Char('/'))));
  QFile f(p);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return p;
}

QImage makePicture(int width, int height, QColor tint) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Red grows left to right and green top to bottom, each offset and wrapped to a byte: a tint
      // red of 200 at the last column gives (200 + 30) & 0xFF = 230. The max(1, ...) keeps a
      // one-pixel picture from dividing by zero.
      const int r = (tint.red() * x / std::max(1, width - 1) + 30) & 0xFF;
      const int g = (tint.green() * y / std::max(1, height - 1) + 20) & 0xFF;
      const int b = tint.blue();
      line[x] = qRgb(r, g, b);
    }
  }
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(width * 0.1, height * 0.1, width * 0.3, height * 0.3));
  p.setBrush(Qt::black);
  p.drawRect(QRectF(width * 0.6, height * 0.6, width * 0.3, height * 0.2));
  return img;
}

QByteArray encodeWithQt(const QImage& image, const char* format, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A negative quality leaves the writer's default.
  if (quality >= 0) writer.setQuality(quality);
  writer.write(image);
  return out;
}

QString testdataDir() { return QStringLiteral(LVX_TEST_DATA "/pictures/"); }
QString fixturesDir() { return QStringLiteral(LVX_TEST_DATA "/"); }

}  // namespace lvx::test
