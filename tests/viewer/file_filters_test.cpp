// The filter lists of the open and Save As dialogs.

#include "viewer/file_filters.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

TEST(FileFilters, OpenAndSaveAsListTheirEntriesInOrder) {
  QStringList open;
  for (const FilterEntry& e : openFilter()) open << e.description;
  // "All graphics" comes first, and the other entries keep this exact order.
  EXPECT_EQ(open, QStringList({"All graphics", "TIFF Bitmap (TIF;TIFF)", "CompuServe Bitmap (GIF)",
                               "JPEG Bitmap (JPG;JPEG;JPE)", "PaintBrush (PCX)", "Windows Bitmap (BMP;DIB;RLE)",
                               "Windows Icon (ICO)", "Windows Cursor (CUR)", "Portable Network Graphics (PNG)",
                               "Windows Metafile (WMF)", "Enhanced Windows Metafile (EMF)",
                               "Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "Video for Windows (AVI)"}));
  // The first entry's patterns are those of all the others joined with semicolons.
  EXPECT_EQ(openFilter().front().patterns,
            "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;*.tga;"
            "*.targa;*.vda;*.icb;*.vst;*.pix;*.avi");
  // The Save As list drops ICO and CUR and adds PXM, PPM, PGM and PBM, and it has 11 entries in
  // all.
  EXPECT_EQ(saveAsFilter().front().patterns,
            "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;"
            "*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.avi");
  EXPECT_EQ(saveAsFilter().size(), 11u);
  // Each entry becomes "description (patterns)", with the semicolons between the patterns turned
  // into spaces.
  EXPECT_EQ(nameFilters({{"Windows Icon (ICO)", "*.ico"}, {"X", "*.a;*.b"}}),
            QStringList({"Windows Icon (ICO) (*.ico)", "X (*.a *.b)"}));
}

}  // namespace
}  // namespace lvx::viewer
