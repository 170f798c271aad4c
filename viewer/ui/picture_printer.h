#pragma once
// Printing the viewer's picture: one page, from the page's top-left corner,
// at the size it has on the screen.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace lvx::viewer {

// The system's print and printer setup dialogs.
class IPrintDialogs {
 public:
  virtual ~IPrintDialogs() = default;
  // True when the user chose to print (the printer is set up as chosen).
  virtual bool print(QPrinter& printer) = 0;
  virtual void printSetup(QPrinter& printer) = 0;
};

class QtPrintDialogs : public IPrintDialogs {
 public:
  explicit QtPrintDialogs(QWidget* parent) : parent_(parent) {}
  bool print(QPrinter& printer) override;
  void printSetup(QPrinter& printer) override;

 private:
  QWidget* parent_;
};

struct PrintResult {
  bool printed = false;
  QRect rect;     // where the picture went, in printer dots
  QString error;  // why nothing was printed, when the job could not start
};

// Shows the print dialog and prints `picture` stretched into the rectangle
// that keeps its on-screen size (`screenDpi` -> the printer's resolution).
PrintResult printPicture(const QImage& picture, QPrinter& printer, IPrintDialogs& dialogs, QSize screenDpi);

}  // namespace lvx::viewer
