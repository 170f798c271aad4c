#pragma once
// The dialogs of the gallery commands, as narrow interfaces: the windows
// implement them, tests answer them.

#include <QColor>
#include <QString>

#include <optional>

namespace lvx::gallery {

// The "Create Html Pages" wizard: shown modally; it reads its fields from the
// settings store and, when it closes with "Ok", writes them back. True only
// for "Ok". `selectedFolder` is the output folder offered when none is stored.
class IGalleryWizard {
 public:
  virtual ~IGalleryWizard() = default;
  virtual bool execute(const QString& selectedFolder) = 0;
};

// The question asked before a run would replace files of the output folder
// that no earlier gallery wrote: true for "Replace", false for "Cancel".
class IReplaceQuestion {
 public:
  virtual ~IReplaceQuestion() = default;
  virtual bool askReplace(const QString& text) = 0;
};

// The colour dialog of the page colours: starts on `start`; the chosen colour
// when the user confirms.
class IColorDialog {
 public:
  virtual ~IColorDialog() = default;
  virtual std::optional<QColor> pick(const QColor& start) = 0;
};

// The open dialog of the background picture: starts in `folder` (empty: where
// it likes) and offers `filter` ("description (patterns);;..."); the chosen
// file's full path.
class IPictureFileDialog {
 public:
  virtual ~IPictureFileDialog() = default;
  virtual std::optional<QString> open(const QString& folder, const QString& filter) = 0;
};

}  // namespace lvx::gallery
