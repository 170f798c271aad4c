// Every good file of the Qt-backed formats, cut short at many lengths: each
// prefix either decodes or is refused with a reason, and the header query on
// it never fails in any other way.

#include "platform/image/work_image.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <set>

namespace lvx::image {
namespace {

struct Fixture {
  QString name;  // the extension chooses the decoder
  QByteArray bytes;
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray savedBy(WorkImage& w, const test::Sandbox& box, const QString& name) {
  const QString path = box.file(name);
  return w.saveToFile(path).ok ? readAll(path) : QByteArray();
}

std::vector<Fixture> goodFiles(const test::Sandbox& box) {
  std::vector<Fixture> out;
  const QDir bmp(test::testdataDir() + QStringLiteral("bmp/g"));
  for (const QString& name : bmp.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
    out.push_back({name, readAll(bmp.filePath(name))});
  for (const char* name : {"deerstalker.cur", "mask_1.cur", "mask_L.cur"})
    out.push_back({QString::fromLatin1(name), readAll(test::testdataDir() + QStringLiteral("cur/") + QLatin1String(name))});
  out.push_back({QStringLiteral("anim.gif"),
                 readAll(test::fixturesDir() + QStringLiteral("work_image/gif_two_frames_red_then_blue.gif"))});

  // Our own writers, and Qt's for icons.
  WorkImage w;
  w.setImage(test::makePicture(37, 23));
  for (const char* name : {"w.png", "w.gif", "w.tif", "w.ppm", "w.pgm", "w.pbm"})
    out.push_back({QString::fromLatin1(name), savedBy(w, box, QString::fromLatin1(name))});
  QImage alpha = test::makePicture(20, 20).convertToFormat(QImage::Format_ARGB32);
  alpha.setPixel(3, 3, qRgba(1, 2, 3, 4));
  out.push_back({QStringLiteral("alpha.png"), test::encodeWithQt(alpha, "png")});
  out.push_back({QStringLiteral("icon.ico"), test::encodeWithQt(test::makePicture(32, 32), "ico")});
  return out;
}

// Every length for small files; for larger ones every length of the first
// 48 bytes (the headers) and about 60 more spread over the rest.
std::set<qsizetype> cutLengths(qsizetype size) {
  std::set<qsizetype> cuts;
  if (size <= 512) {
    for (qsizetype n = 0; n < size; ++n) cuts.insert(n);
    return cuts;
  }
  for (qsizetype n = 0; n < 48; ++n) cuts.insert(n);
  const qsizetype stride = std::max<qsizetype>(1, size / 60);
  for (qsizetype n = 48; n < size; n += stride) cuts.insert(n);
  cuts.insert(size - 1);
  return cuts;
}

TEST(QtFormatTruncation, EveryPrefixDecodesOrIsRefused) {
  test::Sandbox box;
  const std::vector<Fixture> files = goodFiles(box);
  ASSERT_GE(files.size(), 30u);
  for (const Fixture& f : files) {
    SCOPED_TRACE(f.name.toStdString());
    ASSERT_FALSE(f.bytes.isEmpty());
    const QString path = box.file(QStringLiteral("cut/") + f.name);
    int decoded = 0, refused = 0;
    for (const qsizetype n : cutLengths(f.bytes.size())) {
      SCOPED_TRACE(n);
      box.write(QStringLiteral("cut/") + f.name, f.bytes.left(n));
      WorkImage w;
      w.paramsFromFile(path);
      const Status s = w.loadFromFile(path);
      if (s.ok) {
        ++decoded;
        ASSERT_FALSE(w.image().isNull());
        ASSERT_TRUE(w.image().format() == QImage::Format_RGB32 || w.image().format() == QImage::Format_ARGB32);
      } else {
        ++refused;
        ASSERT_FALSE(s.error.isEmpty());
        ASSERT_TRUE(w.isEmpty());
      }
    }
    // The whole file decodes; a prefix too short for the header never does.
    WorkImage whole;
    EXPECT_TRUE(whole.loadFromFile(box.write(QStringLiteral("whole/") + f.name, f.bytes)).ok);
    EXPECT_GT(refused, 0);
    (void)decoded;
  }
}

}  // namespace
}  // namespace lvx::image
