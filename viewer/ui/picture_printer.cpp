/*
 * Printing goes through the IPrintDialogs interface: the Qt version runs the system print and page
 * setup dialogs modally over the parent widget, and printPicture asks it first, then paints the
 * picture once into the rectangle that printRect works out.
 */
#include "viewer/ui/picture_printer.h"

#include "viewer/print_layout.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace lvx::viewer {

bool QtPrintDialogs::print(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  return dialog.exec() == QDialog::Accepted;
}

void QtPrintDialogs::printSetup(QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent_);
  dialog.exec();
}

PrintResult printPicture(const QImage& picture, QPrinter& printer, IPrintDialogs& dialogs, QSize screenDpi) {
  PrintResult result;
  // A cancelled dialog gives the default result: not printed, with an empty rect and no error.
  if (!dialogs.print(printer)) return result;
  QPainter painter;
  if (!painter.begin(&printer)) {
    result.error = QStringLiteral("The printer could not start the print job.");
    return result;
  }
  result.rect = printRect(picture.size(), screenDpi, QSize(printer.logicalDpiX(), printer.logicalDpiY()));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!picture.isNull()) painter.drawImage(result.rect, picture);
  // A null picture draws nothing, but printed still follows painter.end().
  result.printed = painter.end();
  return result;
}

}  // namespace lvx::viewer
