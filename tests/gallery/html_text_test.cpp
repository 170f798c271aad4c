// How names from outside go into pages: text, link targets and the user's title.

#include "gallery/html_text.h"

#include <QString>
#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

// One table row. The name labels a failure, the input feeds both functions, and the two byte
// strings are what htmlText and linkTarget must return.
struct Case {
  const char* name;
  QString in;
  QByteArray text;
  QByteArray link;
};

TEST(HtmlText, EscapesTextAndPercentEncodesLinkTargets) {
  const Case cases[] = {
      {"plain names are unchanged", "My Photo-01_a.b.JPG", "My Photo-01_a.b.JPG", "My Photo-01_a.b.JPG"},
      {"hash", "a#1.jpg", "a#1.jpg", "a%231.jpg"},
      {"question mark", "why?.png", "why?.png", "why%3F.png"},
      {"percent", "50%.gif", "50%.gif", "50%25.gif"},
      {"percent that looks encoded", "a%41.gif", "a%41.gif", "a%2541.gif"},
      {"ampersand", "Tom & Jerry.jpg", "Tom &amp; Jerry.jpg", "Tom &amp; Jerry.jpg"},
      {"angle brackets", "<b>.jpg", "&lt;b&gt;.jpg", "&lt;b&gt;.jpg"},
      {"double quote", "say \"hi\".jpg", "say &quot;hi&quot;.jpg", "say &quot;hi&quot;.jpg"},
      {"single quote", "Jerry's.jpg", "Jerry&#39;s.jpg", "Jerry&#39;s.jpg"},
      {"latin letter", QString::fromUtf8("Café.jpg"), "Caf&#233;.jpg", "Caf%C3%A9.jpg"},
      {"diaeresis", QString::fromUtf8("naïve"), "na&#239;ve", "na%C3%AFve"},
      {"CJK", QString::fromUtf8("日本"), "&#26085;&#26412;", "%E6%97%A5%E6%9C%AC"},
      {"outside the BMP", QString::fromUtf8("😀.png"), "&#128512;.png", "%F0%9F%98%80.png"},
      {"control characters", QString::fromUtf8("a\tb\x7f"), "a\tb\x7f", "a%09b%7F"},
      {"folders keep their slashes", "Trip/Beach #2/a b.jpg", "Trip/Beach #2/a b.jpg", "Trip/Beach %232/a b.jpg"},
      // A colon would make the text before it a scheme, a backslash reads as "/".
      {"script", "javascript:document.title='x'<!--0.htm", "javascript:document.title=&#39;x&#39;&lt;!--0.htm",
       "javascript%3Adocument.title=&#39;x&#39;&lt;!--0.htm"},
      {"time of day", "12:30/cam:01.jpg", "12:30/cam:01.jpg", "12%3A30/cam%3A01.jpg"},
      {"backslash", "back\\slash.jpg", "back\\slash.jpg", "back%5Cslash.jpg"},
      // Browsers drop spaces around a link; those inside it stay.
      {"spaces at both ends", " . . ", " . . ", "%20. .%20"},
      {"only dots", "...", "...", "..."},
  };
  // The trace names the failing row, and both functions are checked on every input.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(htmlText(c.in), c.text);
    EXPECT_EQ(linkTarget(c.in), c.link);
  }
}

// The user's title is written as typed, markup and & included. Only non-ASCII characters become
// references, so É is 201 and é is 233.
TEST(HtmlText, TheUsersTitleKeepsItsMarkupAndOnlyLosesNonAscii) {
  EXPECT_EQ(userText("My <b>Trip</b> & 50% #1"), QByteArray("My <b>Trip</b> & 50% #1"));
  EXPECT_EQ(userText(QString::fromUtf8("Été 2024")), QByteArray("&#201;t&#233; 2024"));
}

}  // namespace
}  // namespace lvx::gallery
