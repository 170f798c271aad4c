/*
 * Turns a QString into ASCII-only bytes for the gallery's HTML in three ways, each walking the
 * text's code points once. htmlText escapes the five markup characters and writes non-ASCII as
 * numeric references. linkTarget first percent-encodes characters that change a link's meaning,
 * then escapes the rest the same way. userText only converts non-ASCII.
 */
#include "gallery/html_text.h"

#include <QList>

namespace lvx::gallery {

namespace {

// Decimal numeric reference: U+00E9 becomes "&#233;".
void appendCodePoint(QByteArray& out, char32_t c) {
  out += "&#";
  out += QByteArray::number(static_cast<unsigned>(c));
  out += ';';
}

// The five characters that end an attribute value or start markup.
bool appendMarkupSafe(QByteArray& out, char32_t c) {
  switch (c) {
    case U'&': out += "&amp;"; return true;
    case U'<': out += "&lt;"; return true;
    case U'>': out += "&gt;"; return true;
    case U'"': out += "&quot;"; return true;
    case U'\'': out += "&#39;"; return true;
    default: return false;
  }
}

// One byte as "%" and its high and low nibble in upper-case hex: 0xC3 gives "%C3".
void appendPercent(QByteArray& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

QByteArray htmlText(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    if (appendMarkupSafe(out, c)) continue;
    if (c >= 0x80)
      appendCodePoint(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

QByteArray linkTarget(const QString& target) {
  QByteArray out;
  out.reserve(target.size());
  const QList<uint> codePoints = target.toUcs4();
  for (qsizetype i = 0; i < codePoints.size(); ++i) {
    const char32_t c = codePoints[i];
    // Only the first and last code points are edges, so " a b " keeps its inner space and becomes
    // "%20a b%20".
    const bool edge = i == 0 || i == codePoints.size() - 1;
    if (c >= 0x80) {
      // Non-ASCII is percent-encoded byte by byte from its UTF-8 form: U+00E9 gives "%C3%A9".
      const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
      for (const char b : utf8) appendPercent(out, static_cast<unsigned char>(b));
    } else if (c == U'%' || c == U'#' || c == U'?' || c == U':' || c == U'\\' || c < 0x20 || c == 0x7F ||
               (c == U' ' && edge)) {
      appendPercent(out, static_cast<unsigned char>(c));
    } else if (!appendMarkupSafe(out, c)) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

QByteArray userText(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    if (c >= 0x80)
      appendCodePoint(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace lvx::gallery
