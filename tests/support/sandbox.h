#pragma once
// A temporary folder that removes itself, with helpers to fill it with
// pictures for a test.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace lvx::test {

class Sandbox {
 public:
  Sandbox();
  // The folder's path with a trailing "/".
  QString path() const { return root_; }
  QString file(const QString& relative) const { return root_ + relative; }
  // Creates a sub-folder (and parents); returns its path with a trailing "/".
  QString mkdir(const QString& relative) const;
  // Writes bytes to a file (creating folders); returns the full path.
  QString write(const QString& relative, const QByteArray& bytes) const;

 private:
  QTemporaryDir dir_;
  QString root_;
};

// A picture with a gradient and a few shapes, so that resampling and
// orientation mistakes show.
QImage makePicture(int width, int height, QColor tint = QColor(200, 80, 40));

// Encodes a picture in a format Qt writes ("png", "gif" is read-only in Qt so
// use the image layer for GIF, "bmp", "ico", "jpg" via libjpeg in the layer).
QByteArray encodeWithQt(const QImage& image, const char* format, int quality = -1);

// The folder of the shared test pictures and of our own fixtures.
QString testdataDir();   // tests/data/pictures/: real-world and malformed pictures
QString fixturesDir();   // tests/data/

}  // namespace lvx::test
