#include "platform/widgets/context_help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace lvx::widgets {

namespace {

constexpr char kProperty[] = "helpContext";

}  // namespace

void setHelpContext(QWidget* widget, int context) { widget->setProperty(kProperty, context); }

int helpContextOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const int context = w->property(kProperty).toInt();
    if (context > 0) return context;
    if (w->isWindow()) break;  // the question stops at the window
  }
  return 0;
}

ContextHelp::ContextHelp(IHelpSystem& help, QObject* parent) : QObject(parent), help_(help) {}

bool ContextHelp::helpFor(QWidget* widget) {
  const int context = helpContextOf(widget);
  if (context <= 0) return false;
  // At the control: a little inside its top-left corner, so the pop-up
  // covers the control it explains rather than the pointer.
  const QPoint at(std::min(widget->width() / 2, 24), std::min(widget->height() / 2, 12));
  help_.contextPopup(context, widget->mapToGlobal(at));
  return true;
}

bool ContextHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // The first delivery only (to the focused control); an unanswered key would
  // travel on to the parents and come by again.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == widget->window() && widget != focus) return false;
  helpFor(widget);
  return true;  // F1 means help everywhere, answered or not
}

}  // namespace lvx::widgets
