/*
 * Builds the filter lists of the picture open dialog and of the Save As dialog as description and
 * pattern pairs, and turns such a list into a file dialog's name filters. Each list is rebuilt on
 * every call, with an "All graphics" entry first that holds many patterns in one group, followed
 * by one entry per format; nameFilters only reformats the pairs, keeping their order.
 */
#include "viewer/file_filters.h"

namespace lvx::viewer {
namespace {

// Both strings are Latin-1 literals; the patterns stay ";"-separated here and are only rewritten
// by nameFilters.
FilterEntry entry(const char* description, const char* patterns) {
  return {QString::fromLatin1(description), QString::fromLatin1(patterns)};
}

}  // namespace

// The entries appear in the dialog in this order, so "All graphics" is the one offered first.
std::vector<FilterEntry> openFilter() {
  return {
      entry("All graphics",
            "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;*.tga;"
            "*.targa;*.vda;*.icb;*.vst;*.pix;*.avi"),
      entry("TIFF Bitmap (TIF;TIFF)", "*.tif;*.tiff"),
      entry("CompuServe Bitmap (GIF)", "*.gif"),
      entry("JPEG Bitmap (JPG;JPEG;JPE)", "*.jpg;*.jpeg;*.jpe"),
      entry("PaintBrush (PCX)", "*.pcx"),
      entry("Windows Bitmap (BMP;DIB;RLE)", "*.bmp;*.dib;*.rle"),
      entry("Windows Icon (ICO)", "*.ico"),
      entry("Windows Cursor (CUR)", "*.cur"),
      entry("Portable Network Graphics (PNG)", "*.png"),
      entry("Windows Metafile (WMF)", "*.wmf"),
      entry("Enhanced Windows Metafile (EMF)", "*.emf"),
      entry("Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"),
      entry("Video for Windows (AVI)", "*.avi"),
  };
}

// Unlike the open list, this one has no icon, cursor or AVI entries and adds a portable pixmap
// entry.
std::vector<FilterEntry> saveAsFilter() {
  return {
      entry("All graphics",
            "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;"
            "*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.avi"),
      entry("TIFF Bitmap (TIF;TIFF)", "*.tif;*.tiff"),
      entry("CompuServe Bitmap (GIF)", "*.gif"),
      entry("JPEG Bitmap (JPG;JPEG;JPE)", "*.jpg;*.jpeg;*.jpe"),
      entry("PaintBrush (PCX)", "*.pcx"),
      entry("Windows Bitmap (BMP;DIB;RLE)", "*.bmp;*.dib;*.rle"),
      entry("Portable Network Graphics (PNG)", "*.png"),
      entry("Windows Metafile (WMF)", "*.wmf"),
      entry("Enhanced Windows Metafile (EMF)", "*.emf"),
      entry("Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"),
      entry("Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)", "*.pxm;*.ppm;*.pgm;*.pbm"),
  };
}

QStringList nameFilters(const std::vector<FilterEntry>& entries) {
  QStringList out;
  for (const FilterEntry& e : entries) {
    // The entry is copied before the edit, so the list passed in keeps its ";" form; for example
    // "*.tif;*.tiff" becomes "*.tif *.tiff", giving "TIFF Bitmap (TIF;TIFF) (*.tif *.tiff)".
    QString patterns = e.patterns;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A file dialog takes the last bracketed group as the patterns, so the
    // descriptions keep their own brackets.
    out << e.description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

}  // namespace lvx::viewer
