// Picture files are opened so that nothing but a regular file is ever read: a
// FIFO, socket, device or folder where a picture was listed is "not a
// picture", at once, in every path of the image layer.

#include "platform/image/byte_source.h"
#include "platform/image/work_image.h"

#include "support/fifo_rescue.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lvx::image {
namespace {

using test::Sandbox;

// There are ten FIFOs, one per file extension, so each reader the extension selects meets a FIFO.
// The folder, the link to /dev/zero and the bound socket cover the other kinds of non-regular
// file.
TEST(PictureFiles, AFifoSocketDeviceOrFolderIsNotAPictureAndNothingBlocks) {
  Sandbox box;
  // Each kind of reader: our own JPEG, libpng, libtiff, Qt's readers, our
  // whole-file decoders and the metafile helper.
  QStringList fifos;
  for (const char* name : {"a.jpg", "a.png", "a.tif", "a.gif", "a.bmp", "a.ico", "a.ppm", "a.pcx", "a.tga", "a.wmf"}) {
    fifos << box.file(QStringLiteral("fifo/") + QLatin1String(name));
  }
  // box.file only builds paths; the folder must exist before the FIFOs can be made in it.
  box.mkdir(QStringLiteral("fifo"));
  for (const QString& f : fifos) ASSERT_TRUE(test::makeFifo(f)) << f.toStdString();
  QStringList others;
  others << box.mkdir(QStringLiteral("folder.jpg")).chopped(1);
  const QString zero = box.file(QStringLiteral("zero.bmp"));
  // A link to an endless device: following it and reading would never finish, so it has to be
  // refused by its file kind.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  others << zero;
  const QString socketPath = box.file(QStringLiteral("s.png"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray encoded = QFile::encodeName(socketPath);
  // The check is strictly less than the size, to leave room for the terminating zero in sun_path.
  ASSERT_LT(std::size_t(encoded.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
  // Binding creates the socket file at the path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  others << socketPath;

  // The rescuer watches the FIFOs; the final check treats rescued() as a sign that a reader
  // blocked on one.
  const test::FifoRescuer rescuer(fifos);
  for (const QString& path : fifos + others) {
    SCOPED_TRACE(path.toStdString());
    const auto file = PictureFile::open(path);
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error.contains(QLatin1String("not a picture"))) << file.error.toStdString();
    WorkImage w;
    w.setImage(test::makePicture(4, 4));
    // Querying, loading and opening must all refuse, and a failed load must keep the 4 x 4
    // picture.
    EXPECT_EQ(w.paramsFromFile(path).format, Format::Unknown);
    const Status s = w.loadFromFile(path);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(w.image().size(), QSize(4, 4));
  }
  EXPECT_FALSE(rescuer.rescued()) << "a reader blocked on a FIFO";
  ::close(sock);
}

// The file is a valid PNG when queried and a FIFO when decoded, so the kind must be checked again
// at open time rather than carried over from the query.
TEST(PictureFiles, APictureReplacedByAFifoBetweenTheQueryAndTheDecodeIsRefused) {
  Sandbox box;
  const QString path = box.file(QStringLiteral("p.png"));
  WorkImage w;
  w.setImage(test::makePicture(30, 20));
  ASSERT_TRUE(w.saveToFile(path).ok);
  EXPECT_EQ(w.paramsFromFile(path).format, Format::Png);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(test::makeFifo(path));
  const test::FifoRescuer rescuer({path});
  EXPECT_FALSE(w.loadFromFile(path).ok);
  EXPECT_EQ(w.image().size(), QSize(30, 20));
  EXPECT_FALSE(rescuer.rescued());
}

TEST(PictureFiles, ReadsPiecesAnywhereAndTheWholeFileWithinALimit) {
  Sandbox box;
  QByteArray bytes(200 * 1024, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  const QString path = box.write(QStringLiteral("bytes.bin"), bytes);
  auto file = PictureFile::open(path);
  ASSERT_TRUE(file) << file.error.toStdString();
  EXPECT_EQ(file->size(), std::uint64_t(bytes.size()));
  const struct {
    std::uint64_t offset;
    std::size_t n, expected;
  } reads[] = {{0, 16, 16}, {100, 1000, 1000}, {kHeadBytes - 8, 64, 64}, {150000, 4096, 4096},
               {std::uint64_t(bytes.size()) - 10, 100, 10}, {std::uint64_t(bytes.size()), 10, 0}, {1u << 30, 10, 0}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.offset);
    const auto piece = file->read(r.offset, r.n);
    ASSERT_EQ(piece.size(), r.expected);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size())),
              bytes.mid(qsizetype(r.offset), qsizetype(r.expected)));
    std::vector<std::uint8_t> copy(r.n);
    // copy must return the same count as read for each request.
    EXPECT_EQ(file->copy(r.offset, r.n, copy.data()), r.expected);
  }
  // all() refuses when the file is larger than the given limit and succeeds when the limit equals
  // its size.
  EXPECT_FALSE(file->all(std::uint64_t(bytes.size()) - 1));
  const auto all = file->all(std::uint64_t(bytes.size()));
  ASSERT_TRUE(all);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(all->data()), qsizetype(all->size())), bytes);
  // A missing file fails to open.
  EXPECT_FALSE(PictureFile::open(box.file(QStringLiteral("missing.png"))));
}

}  // namespace
}  // namespace lvx::image
