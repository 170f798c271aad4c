/*
 * Writes the gallery's HTML pages as ASCII bytes: each page begins with the shared page start and
 * body tag. PageWriters either creates a file, after asking the optional guard and truncating it,
 * or appends to one. DirectoryPageOpen must come before DirectoryPageAdd. NewWebPageOpen must come
 * before WebPageAddObjects, since its navigation bar opens the table the cells go into.
 * CreatePictureWebPage writes one picture page and copies the background beside it.
 */
#include "gallery/page_writers.h"

#include "gallery/file_copy.h"
#include "gallery/html_text.h"
#include "platform/fs.h"
#include "platform/settings/settings_keys.h"

#include <QFile>

#include <algorithm>

namespace lvx::gallery {

namespace keys = settings::keys;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kFont[] = "<FONT face=Verdana, Arial, Helvetica, Sans-Serif";

QByteArray number(qint64 n) { return QByteArray::number(n); }

// Success needs every byte written and no error after close, so a failure while closing also
// returns false.
bool writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | mode)) return false;
  const bool written = f.write(bytes) == bytes.size();
  f.close();
  return written && f.error() == QFileDevice::NoError;
}

bool append(const QString& path, const QByteArray& bytes) { return writeFile(path, bytes, QIODevice::Append); }

QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// "<HTML>", the head with its title, the body tag: how every page begins.
QByteArray pageStart(const QByteArray& title, const QByteArray& body) {
  QByteArray out;
  out += "<HTML>";
  out += kCrLf;
  out += "<HEAD><TITLE>" + title + "</TITLE></HEAD>";
  out += kCrLf;
  out += body;
  out += kCrLf;
  return out;
}

}  // namespace

QString folderKey(const QString& relativeFolder) {
  QString key = relativeFolder;
  key.remove(QLatin1Char('/'));
  return key;
}

QString displayPath(const QString& relativeFolder) {
  QString text = relativeFolder;
  text.replace(QLatin1Char('/'), QLatin1Char(' '));
  return text;
}

// Integer division truncates: 1536 bytes gives "1 KB", and anything under 1024 gives "0 KB".
QString sizeText(std::int64_t bytes) { return QString::number(bytes / 1024) + QStringLiteral(" KB"); }

QString dimensionsText(int width, int height) {
  return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

QString backgroundCopyName(const QString& backgroundPath) {
  return QLatin1String(kBackgroundPrefix) + fileNameOf(backgroundPath);
}

PageWriters::PageWriters(const settings::SettingsStore& settings) : settings_(settings) {}

bool PageWriters::create(const QString& path, const QByteArray& bytes) const {
  // A refusing guard leaves the existing file untouched and makes the calling writer fail.
  if (mayWrite_ && !mayWrite_(path)) return false;
  return writeFile(path, bytes, QIODevice::Truncate);
}

// Stored values of 0 or below become 1, so pageSize is never zero and NewWebPageOpen's division is
// defined.
int PageWriters::columns() const { return std::max(1, settings::read(settings_, keys::HtmlColumns)); }

int PageWriters::rows() const { return std::max(1, settings::read(settings_, keys::HtmlRows)); }

QString PageWriters::backgroundImage() const { return settings::read(settings_, keys::PageBackGroundImage); }

QByteArray PageWriters::bodyTag() const {
  auto colour = [this](const settings::StringKey& key) { return settings::read(settings_, key).toUtf8(); };
  QByteArray out = "<BODY";
  const QString background = backgroundImage();
  if (background != QLatin1String(keys::PageBackGroundImage.def))
    out += " background='" + linkTarget(backgroundCopyName(background)) + "' ";
  out += " bgcolor='" + colour(keys::PageBackgroundColor);
  out += "' text='" + colour(keys::TextColor);
  out += "' link='" + colour(keys::LinkTextColor);
  out += "' vlink='" + colour(keys::VisitedLinkColor);
  out += "' alink='" + colour(keys::ActiveLinkColor);
  out += "'>";
  return out;
}

bool PageWriters::DirectoryPageOpen(const QString& path, const QString& title) {
  // The title is written as typed, both in TITLE and in the heading, so any markup in it is kept.
  const QByteArray t = userText(title);
  QByteArray out = pageStart(t, bodyTag());
  out += "<BR><CENTER>";
  out += kFont;
  out += " size=+3>" + t + "</FONT></CENTER>";
  out += kCrLf;
  out += kCrLf;
  out += "<BR>";
  return create(path, out);
}

bool PageWriters::DirectoryPageAdd(const QString& path, const QString& folderKey, const QString& relativeFolder) {
  QByteArray out;
  out += kCrLf;
  out += "<BR>";
  out += kCrLf;
  out += "<CENTER>";
  out += kFont;
  // The entry links to the folder's first index page: key "TripBeach" gives "TripBeach0.htm".
  out += " size=+2><A HREF=\"" + linkTarget(folderKey + QStringLiteral("0.htm")) + "\">";
  out += htmlText(displayPath(relativeFolder)) + "</A></FONT>";
  out += kCrLf;
  return append(path, out);
}

bool PageWriters::NewWebPageOpen(const QString& folderKey, const QString& outputFolder, int pictureCount) {
  const int size = pageSize();
  // Ceiling division with at least one page. With 25 pictures at 4 columns by 3 rows (12 per
  // page), (25 + 11) / 12 gives 3 pages. A count of 0 or below gives 1 page.
  const int pages = std::max(1, (std::max(0, pictureCount) + size - 1) / size);
  const QByteArray body = bodyTag();
  for (int p = 0; p < pages; ++p) {
    const QByteArray title = htmlText(folderKey) + ' ' + number(p);
    QByteArray out = pageStart(title, body);
    out += "<CENTER>";
    out += kFont;
    out += " size=+1><B>" + title + "</B></FONT>";
    out += kCrLf;
    out += "</CENTER>";
    out += kCrLf;
    const QString path = outputFolder + folderKey + QString::number(p) + QStringLiteral(".htm");
    // Stops at the first page that fails; pages already written stay on disk.
    if (!create(path, out) || !WebPageAddNav(path, folderKey, pages)) return false;
  }
  return true;
}

bool PageWriters::WebPageAddNav(const QString& path, const QString& folderKey, int pageCount) {
  QByteArray out;
  out += kCrLf;
  out += "<BR>";
  out += kCrLf;
  // NOTE: HOME names the directory page exactly as it is written, so that it
  // is reached on file systems that tell letter case apart.
  out += "<CENTER><A HREF=" + QByteArray(kDirectoryPageName) + ">";
  out += kFont;
  out += ">HOME</FONT></A> ";
  out += kFont;
  out += "> <B>Page:</B>&nbsp;&nbsp;</FONT>";
  out += kCrLf;
  for (int i = 0; i < pageCount; ++i) {
    // Every page links to all pages of its folder, itself included, numbered from 0.
    out += "<A HREF=\"" + linkTarget(folderKey + QString::number(i) + QStringLiteral(".htm")) + "\">";
    out += kFont;
    out += ">" + number(i) + "</FONT></A>";
    out += kCrLf;
  }
  // The table opened here receives the rows that WebPageAddObjects appends.
  out += "<BR><BR></CENTER><CENTER><TABLE>";
  return append(path, out);
}

bool PageWriters::WebPageAddObjects(const QString& path, const QString& relativePicture,
                                    const QString& relativeThumbnail, const QString& fileName,
                                    const QString& dimensions, const QString& size, int position,
                                    const QString& relativePage) {
  // The default target is the picture path's folder part, then splitPath's name, then ".htm". This
  // is the same formula CreatePictureWebPage uses for its default page path.
  const QString target =
      !relativePage.isEmpty()
          ? relativePage
          : relativePicture.left(relativePicture.lastIndexOf(QLatin1Char('/')) + 1) + splitPath(relativePicture).name +
                QStringLiteral(".htm");
  const QByteArray name = htmlText(fileName);
  QByteArray out;
  // Position 0 opens a row and position rows() - 1 closes it, so the cells of each row must come
  // in order from 0 to rows() - 1.
  if (position == 0) {
    out += kCrLf;
    out += "<TR>";
    out += kCrLf;
  }
  out += "<TD ALIGN=CENTER VALIGN=BOTTOM>";
  out += kFont;
  out += " size=-2><A HREF=\"" + linkTarget(target) + "\">";
  out += "<IMG SRC=\"" + linkTarget(relativeThumbnail) + "\" BORDER=2 ALT=\"" + name + "\">";
  out += "</A><BR>" + name + "<BR>" + htmlText(dimensions) + "<BR>" + htmlText(size) + "</FONT></TD>";
  out += kCrLf;
  if (position == rows() - 1) out += "</TR>";
  return append(path, out);
}

bool PageWriters::CreatePictureWebPage(const QString& picturePath, const QString& fileName,
                                       const QString& dimensions, const QString& size, const QString& pagePath) {
  const QString folder = picturePath.left(picturePath.lastIndexOf(QLatin1Char('/')) + 1);
  const QByteArray name = htmlText(fileName);
  QByteArray out = pageStart(name, bodyTag());
  out += kFont;
  out += " size=+1><B><A HREF='javascript:history.back();'>BACK</A></B></FONT>";
  out += kCrLf;
  out += "<CENTER>";
  out += kFont;
  out += " size=2><B>" + name + "&nbsp;&nbsp;" + htmlText(dimensions) + "&nbsp;&nbsp;" + htmlText(size) +
         "</B></FONT>";
  out += kCrLf;
  // The picture is named by file name alone, which resolves because the default page sits in the
  // picture's own folder.
  out += "<br><br><IMG SRC=\"" + linkTarget(fileName) + "\" BORDER=2 ALT=\"" + name + "\"></CENTER>";
  out += kCrLf;
  const bool written =
      create(!pagePath.isEmpty() ? pagePath : folder + splitPath(picturePath).name + QStringLiteral(".htm"), out);

  // The copy is attempted even when the page failed, and its outcome does not change the result.
  const QString background = backgroundImage();
  const QString copy = folder + backgroundCopyName(background);
  // The guard is asked for the copy's path too; with no guard set, the copy is attempted whenever
  // a background is set.
  if (background != QLatin1String(keys::PageBackGroundImage.def) && (!mayWrite_ || mayWrite_(copy)))
    copyUnlessCurrent(background, copy);  // result not examined
  return written;
}

}  // namespace lvx::gallery
