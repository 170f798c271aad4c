#pragma once
// Checks a static web site on disk: every HREF, SRC and background attribute
// of every .htm page below a folder must name a file that exists.

#include <QString>
#include <QStringList>

namespace lvx::test {

struct LinkReport {
  int pages = 0;
  int links = 0;          // links followed (script links are not)
  QStringList broken;     // "<page>: <target as written>"
  QStringList nonAscii;   // pages holding a byte above 127
};

LinkReport checkLinks(const QString& root);

// The text of an attribute value or of page text with its character
// references (&amp; &lt; &gt; &quot; &#39; &#N; &nbsp;) replaced.
QString decodeHtml(const QByteArray& text);

// Every value of `attribute` (HREF, SRC, ALT, ...; letter case ignored) in a
// page, as written (quotes removed).
QList<QByteArray> attributeValues(const QByteArray& page, const QByteArray& attribute);

}  // namespace lvx::test
