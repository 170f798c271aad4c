/*
 * Reads each .htm page below a folder and collects the values of three link attributes. Each value
 * is decoded, resolved against the page as a local file URL, and checked against an existing
 * regular file. Pages with bytes above 127 are listed separately; script links are skipped and not
 * counted.
 */
#include "support/link_checker.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cctype>

namespace lvx::test {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

}  // namespace

QList<QByteArray> attributeValues(const QByteArray& page, const QByteArray& attribute) {
  QList<QByteArray> values;
  // The search runs on a lowercased copy so that letter case is ignored. Values are cut from the
  // original page at the same offsets, so they keep their case.
  const QByteArray lower = page.toLower();
  const QByteArray name = attribute.toLower();
  qsizetype at = 0;
  while ((at = lower.indexOf(name, at)) >= 0) {
    const qsizetype start = at;
    at += name.size();
    // A whole attribute name inside a tag: preceded by a blank, followed by "=".
    if (start == 0 || !std::isspace(static_cast<unsigned char>(page[start - 1]))) continue;
    qsizetype i = at;
    while (i < page.size() && page[i] == ' ') ++i;
    // Only an "=" after optional spaces makes this an attribute, so "srcset" does not count as
    // "src".
    if (i >= page.size() || page[i] != '=' || isNameChar(page[at])) continue;
    ++i;
    while (i < page.size() && page[i] == ' ') ++i;
    if (i >= page.size()) break;
    const char quote = page[i];
    qsizetype end = 0;
    if (quote == '"' || quote == '\'') {
      end = page.indexOf(quote, i + 1);
      // An unclosed quote ends the scan, dropping that value and any after it.
      if (end < 0) break;
      values << page.mid(i + 1, end - i - 1);
    } else {
      end = i;
      while (end < page.size() && page[end] != '>' && !std::isspace(static_cast<unsigned char>(page[end]))) ++end;
      values << page.mid(i, end - i);
    }
    at = end;
  }
  return values;
}

QString decodeHtml(const QByteArray& text) {
  QString out;
  const QString in = QString::fromUtf8(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != QLatin1Char('&')) {
      out += in[i];
      continue;
    }
    // A "&" with no ";" anywhere after it is copied as it stands.
    const qsizetype semi = in.indexOf(QLatin1Char(';'), i);
    if (semi < 0) {
      out += in[i];
      continue;
    }
    const QString ref = in.mid(i + 1, semi - i - 1);
    if (ref == QLatin1String("amp")) out += QLatin1Char('&');
    else if (ref == QLatin1String("lt")) out += QLatin1Char('<');
    else if (ref == QLatin1String("gt")) out += QLatin1Char('>');
    else if (ref == QLatin1String("quot")) out += QLatin1Char('"');
    else if (ref == QLatin1String("nbsp")) out += QChar(0xA0);
    else if (ref.startsWith(QLatin1Char('#'))) {
      // Only decimal numbers are read: "&#39;" gives an apostrophe, while a hex or malformed
      // number gives 0 from toUInt.
      const char32_t c = ref.mid(1).toUInt();
      out += QString::fromUcs4(&c, 1);
    } else {
      out += in.mid(i, semi - i + 1);
    }
    i = semi;
  }
  return out;
}

LinkReport checkLinks(const QString& root) {
  LinkReport report;
  // Pages named *.html do not match this filter.
  QDirIterator it(root, {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString pagePath = it.next();
    QFile f(pagePath);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray page = f.readAll();
    ++report.pages;
    for (const char c : page)
      if (static_cast<unsigned char>(c) > 127) {
        report.nonAscii << pagePath;
        break;
      }
    const QUrl base = QUrl::fromLocalFile(pagePath);
    for (const QByteArray& attribute : {QByteArray("HREF"), QByteArray("SRC"), QByteArray("background")}) {
      for (const QByteArray& value : attributeValues(page, attribute)) {
        const QString target = decodeHtml(value);
        if (target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) continue;
        ++report.links;
        // As a browser does: the reference resolved against the page, then
        // its percent-encoding undone.
        const QUrl url = base.resolved(QUrl(target, QUrl::TolerantMode));
        const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
        // A link is broken when it is not a local file, carries a fragment or query, or names no
        // existing regular file. The report shows the page path relative to the root and the value
        // as written.
        if (file.isEmpty() || !url.fragment().isEmpty() || !url.query().isEmpty() || !QFileInfo(file).isFile())
          report.broken << pagePath.mid(root.size()) + QStringLiteral(": ") + QString::fromUtf8(value);
      }
    }
  }
  return report;
}

}  // namespace lvx::test
