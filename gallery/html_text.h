#pragma once
// How outside text goes into the gallery's pages. File and folder names may
// hold any character but "/", so they are written such that every page stays
// plain ASCII, every link reaches its file and every name shows as it is.
// Names made only of ASCII letters, digits, spaces, dots, dashes and
// underscores come out unchanged by all three rules.

#include <QByteArray>
#include <QString>

namespace lvx::gallery {

// Text of a page or the value of an attribute: & < > " ' become &amp; &lt;
// &gt; &quot; &#39;, and every non-ASCII character &#N; (its code point).
QByteArray htmlText(const QString& text);

// A link target (HREF, SRC and the background attribute): first %, #, ?,
// control characters and the UTF-8 bytes of every non-ASCII character are
// percent-encoded (upper-case hex), and so are ":" (a browser reads the text
// before it as a scheme, "javascript:" among them), "\" (read as "/") and a
// space that begins or ends the target (browsers drop it); then the rest
// follows htmlText. Every link thus names a file below its page's folder.
QByteArray linkTarget(const QString& target);

// The user's own page title: written as typed (markup included), only its
// non-ASCII characters become &#N; so that the page stays ASCII.
QByteArray userText(const QString& text);

}  // namespace lvx::gallery
