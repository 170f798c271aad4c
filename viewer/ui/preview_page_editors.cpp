/*
 * Builds one editor widget per preview page: makePageEditor looks at the kind of values the page's
 * row starts from and picks the matching editor class. Every editor derives from Editor, which
 * lays controls out in a three-column grid; params() reads them back as effects::Params, and
 * setParams() fills them, ignoring values of another kind. Controls report edits through notify(),
 * which raises changed unless a quietly() block is filling them, so a whole setParams raises
 * changed once. Slider rows keep a slider and a spin box in step, and the spin box holds the value
 * read back.
 */
#include "viewer/ui/preview_page_editors.h"

#include "viewer/ui/spectrum_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <variant>

namespace lvx::viewer {
namespace {

using namespace effects;

// Merges the lambdas into one callable that has all their call operators, so std::visit below
// calls the one taking the type the variant holds.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// A page's controls; `changed` is raised once per user change, and once for
// a whole setParams().
class Editor : public PageEditor {
 public:
  // Column 1, where sliders and combo boxes go, takes the spare width; the stretch under the grid
  // keeps the rows at the top.
  explicit Editor(QWidget* parent) : PageEditor(parent), grid_(new QGridLayout) {
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid_);
    outer->addStretch(1);
    grid_->setColumnStretch(1, 1);
  }

  // quiet_ is true only inside quietly().
  void notify() {
    if (!quiet_) emit changed();
  }

  // Runs `set` with the change signals held back, then raises one.
  template <class F>
  void quietly(F&& set) {
    // Any setter run inside may raise valueChanged and reach notify, which stays silent; changed
    // is then raised once, even when no value actually changed.
    quiet_ = true;
    set();
    quiet_ = false;
    emit changed();
  }

 protected:
  // A row of a label, a slider and a spin box that follow each other.
  QSpinBox* sliderRow(const QString& name, const QString& label, int min, int max, int value) {
    auto* text = new QLabel(label);
    auto* slider = new QSlider(Qt::Horizontal);
    auto* spin = new QSpinBox;
    // Ranges are set before values, so a start value inside [min, max] is not clamped to the
    // default range.
    slider->setRange(min, max);
    spin->setRange(min, max);
    slider->setValue(value);
    spin->setValue(value);
    slider->setObjectName(name + QStringLiteral("Slider"));
    spin->setObjectName(name);
    text->setBuddy(spin);
    // The slider sets the spin box, and the spin box's handler moves the slider with its signals
    // blocked; the pair do not loop, and each change reaches notify once, from the spin box.
    connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, &QSpinBox::valueChanged, this, [this, slider](int v) {
      const QSignalBlocker hold(slider);
      slider->setValue(v);
      notify();
    });
    addRow(text, slider, spin);
    return spin;
  }

  // `notifies`: a change of the choice is a change of the page's values.
  QComboBox* comboRow(const QString& name, const QString& label, const QStringList& items, bool notifies = true) {
    auto* text = new QLabel(label);
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    text->setBuddy(combo);
    // A combo box built with notifies false raises nothing here, and its owner connects its own
    // handler.
    if (notifies) connect(combo, &QComboBox::currentIndexChanged, this, [this] { notify(); });
    addRow(text, combo, nullptr);
    return combo;
  }

  void addRow(QWidget* a, QWidget* b, QWidget* c) {
    // rows_ counts only the rows added here; editors that put widgets straight into grid_ use
    // fixed row numbers after them, e.g. RotateEditor's one slider row takes row 0 and its own
    // widgets rows 1 to 3.
    const int row = rows_++;
    grid_->addWidget(a, row, 0);
    // With a third widget the three fill columns 0 to 2; otherwise the second widget spans columns
    // 1 and 2.
    if (c) {
      grid_->addWidget(b, row, 1);
      grid_->addWidget(c, row, 2);
    } else {
      grid_->addWidget(b, row, 1, 1, 2);
    }
  }

  QGridLayout* grid_;

 private:
  int rows_ = 0;
  bool quiet_ = false;
};

// Pages made only of sliders: `Values` lists the parameters' int fields.
template <class P, std::size_t N>
class SlidersEditor : public Editor {
 public:
  struct Row {
    const char* name;
    const char* label;
    int min, max;
    // field points at the int member of P that this row edits, read and written with .* below.
    int P::*field;
  };
  SlidersEditor(const std::array<Row, N>& rows, QWidget* parent) : Editor(parent), rows_(rows) {
    // A default-built P gives each row its start value.
    const P start;
    for (std::size_t i = 0; i < N; ++i)
      spins_[i] = sliderRow(QLatin1String(rows[i].name), QString::fromUtf8(rows[i].label), rows[i].min,
                            rows[i].max, start.*(rows[i].field));
  }
  Params params() const override {
    P p;
    // A default P with only the listed fields overwritten, so fields without a row keep their
    // defaults.
    for (std::size_t i = 0; i < N; ++i) p.*(rows_[i].field) = spins_[i]->value();
    return p;
  }
  void setParams(const Params& params) override {
    // Values of another kind leave the page unchanged and raise nothing.
    const auto* p = std::get_if<P>(&params);
    if (!p) return;
    quietly([&] {
      for (std::size_t i = 0; i < N; ++i) spins_[i]->setValue((*p).*(rows_[i].field));
    });
  }

 private:
  std::array<Row, N> rows_;
  std::array<QSpinBox*, N> spins_{};
};

class BumpEditor : public Editor {
 public:
  explicit BumpEditor(QWidget* parent) : Editor(parent) {
    const BumpParams d;
    azimuth_ = sliderRow(QStringLiteral("azimuth"), QStringLiteral("Light from (degrees)"), 0, 359, d.azimuth);
    elevation_ = sliderRow(QStringLiteral("elevation"), QStringLiteral("Light height (degrees)"), 1, 90, d.elevation);
    // depth is a double shown as whole numbers 0 to 20: it is truncated here but rounded in
    // setParams, so a depth of 2.6 would start at 2 yet be set to 3.
    depth_ = sliderRow(QStringLiteral("depth"), QStringLiteral("Depth"), 0, 20, static_cast<int>(d.depth));
  }
  Params params() const override {
    // double(...) turns the whole-number control back into the parameter's type.
    return BumpParams{azimuth_->value(), elevation_->value(), double(depth_->value())};
  }
  void setParams(const Params& params) override {
    const auto* p = std::get_if<BumpParams>(&params);
    if (!p) return;
    quietly([&] {
      azimuth_->setValue(p->azimuth);
      elevation_->setValue(p->elevation);
      depth_->setValue(static_cast<int>(std::lround(p->depth)));
    });
  }

 private:
  QSpinBox *azimuth_, *elevation_, *depth_;
};

class WaveEditor : public Editor {
 public:
  explicit WaveEditor(QWidget* parent) : Editor(parent) {
    const WaveParams d;
    amplitude_ = sliderRow(QStringLiteral("amplitude"), QStringLiteral("Amplitude (pixels)"), 0, 100,
                           static_cast<int>(d.amplitude));
    wavelength_ = sliderRow(QStringLiteral("wavelength"), QStringLiteral("Wavelength (pixels)"), 2, 500,
                            static_cast<int>(d.wavelength));
    phase_ = sliderRow(QStringLiteral("phase"), QStringLiteral("Phase (degrees)"), 0, 359, d.phase);
    direction_ = comboRow(QStringLiteral("direction"), QStringLiteral("Direction"),
                          {QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Both")});
  }
  Params params() const override {
    // The combo box index is cast straight to WaveDirection, so the items' order (Horizontal,
    // Vertical, Both) must match the enum's.
    return WaveParams{double(amplitude_->value()), double(wavelength_->value()), phase_->value(),
                      static_cast<WaveDirection>(direction_->currentIndex())};
  }
  void setParams(const Params& params) override {
    const auto* p = std::get_if<WaveParams>(&params);
    if (!p) return;
    quietly([&] {
      amplitude_->setValue(static_cast<int>(std::lround(p->amplitude)));
      wavelength_->setValue(static_cast<int>(std::lround(p->wavelength)));
      phase_->setValue(p->phase);
      // The same order lets the enum's value serve as the combo box index.
      direction_->setCurrentIndex(static_cast<int>(p->direction));
    });
  }

 private:
  QSpinBox *amplitude_, *wavelength_, *phase_;
  QComboBox* direction_;
};

class MorphEditor : public Editor {
 public:
  explicit MorphEditor(QWidget* parent) : Editor(parent) {
    const MorphParams d;
    op_ = comboRow(QStringLiteral("operation"), QStringLiteral("Filter"),
                   {QStringLiteral("Maximum"), QStringLiteral("Minimum"), QStringLiteral("Opening"),
                    QStringLiteral("Closing")});
    // comboRow already connected notify, so this raises changed while the editor is being built,
    // before any outside handler can be connected.
    op_->setCurrentIndex(static_cast<int>(d.op));
    radius_ = sliderRow(QStringLiteral("radius"), QStringLiteral("Radius (pixels)"), 1, 10, d.radius);
  }
  // As with the wave direction, the items' order must match MorphOp's.
  Params params() const override { return MorphParams{static_cast<MorphOp>(op_->currentIndex()), radius_->value()}; }
  void setParams(const Params& params) override {
    const auto* p = std::get_if<MorphParams>(&params);
    if (!p) return;
    quietly([&] {
      op_->setCurrentIndex(static_cast<int>(p->op));
      radius_->setValue(p->radius);
    });
  }

 private:
  QComboBox* op_;
  QSpinBox* radius_;
};

class RotateEditor : public Editor {
 public:
  explicit RotateEditor(QWidget* parent) : Editor(parent) {
    auto* text = new QLabel(QStringLiteral("Angle (degrees, clockwise)"));
    auto* slider = new QSlider(Qt::Horizontal);
    angle_ = new QDoubleSpinBox;
    slider->setObjectName(QStringLiteral("angleSlider"));
    angle_->setObjectName(QStringLiteral("angle"));
    // The slider covers -180 to 180 while the spin box takes -360 to 360; a larger angle such as
    // 270 is clamped on the slider only.
    slider->setRange(-180, 180);
    angle_->setRange(-360, 360);
    angle_->setDecimals(1);
    angle_->setSingleStep(0.5);
    text->setBuddy(angle_);
    // Dragging the slider sets whole degrees; typing or stepping in the spin box keeps its
    // half-degree steps.
    connect(slider, &QSlider::valueChanged, angle_, [this](int v) { angle_->setValue(v); });
    connect(angle_, &QDoubleSpinBox::valueChanged, this, [this, slider](double v) {
      const QSignalBlocker hold(slider);
      // lround keeps the slider nearest the spin box: 45.5 puts it at 46.
      slider->setValue(static_cast<int>(std::lround(v)));
      notify();
    });
    addRow(text, slider, angle_);

    auto* quick = new QHBoxLayout;
    for (auto [label, degrees] : {std::pair{"90° Left", -90.0}, std::pair{"90° Right", 90.0}, std::pair{"180°", 180.0}}) {
      auto* b = new QPushButton(QString::fromUtf8(label));
      // Each button keeps its own copy of its angle; its click goes through the spin box, whose
      // handler moves the slider and notifies.
      const double to = degrees;
      connect(b, &QPushButton::clicked, this, [this, to] { angle_->setValue(to); });
      quick->addWidget(b);
    }
    quick->addStretch(1);
    // Rows 1 to 3 are placed directly, under the slider row that addRow put at row 0.
    grid_->addLayout(quick, 1, 1, 1, 2);

    flipH_ = new QCheckBox(QStringLiteral("Flip horizontally"));
    flipV_ = new QCheckBox(QStringLiteral("Flip vertically"));
    flipH_->setObjectName(QStringLiteral("flipHorizontal"));
    flipV_->setObjectName(QStringLiteral("flipVertical"));
    for (QCheckBox* c : {flipH_, flipV_}) connect(c, &QCheckBox::toggled, this, [this] { notify(); });
    grid_->addWidget(flipH_, 2, 1);
    grid_->addWidget(flipV_, 3, 1);
  }
  Params params() const override { return RotateParams{angle_->value(), flipH_->isChecked(), flipV_->isChecked()}; }
  void setParams(const Params& params) override {
    const auto* p = std::get_if<RotateParams>(&params);
    if (!p) return;
    quietly([&] {
      angle_->setValue(p->angle);
      flipH_->setChecked(p->flipHorizontal);
      flipV_->setChecked(p->flipVertical);
    });
  }

 private:
  QDoubleSpinBox* angle_;
  QCheckBox *flipH_, *flipV_;
};

class FilterEditor : public Editor {
 public:
  explicit FilterEditor(QWidget* parent) : Editor(parent) {
    // Built without notify; the handler below loads presets, and a hand edit switches the choice
    // to Custom.
    preset_ = comboRow(QStringLiteral("preset"), QStringLiteral("Filter"), {}, false);
    // Items follow presets() order, so a combo box index picks the same entry from presets().
    for (const Preset& p : presets()) preset_->addItem(QLatin1String(p.name));
    auto* cells = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
      kernel_[i] = new QSpinBox;
      kernel_[i]->setObjectName(QStringLiteral("k%1").arg(i));
      kernel_[i]->setRange(-99, 99);
      cells->addWidget(kernel_[i], i / 3, i % 3);
    }
    auto* cellsLabel = new QLabel(QStringLiteral("Kernel"));
    cellsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->addWidget(cellsLabel, 1, 0);
    grid_->addLayout(cells, 1, 1, 1, 2);
    divisor_ = new QSpinBox;
    divisor_->setObjectName(QStringLiteral("divisor"));
    divisor_->setRange(-999, 999);
    bias_ = new QSpinBox;
    bias_->setObjectName(QStringLiteral("bias"));
    bias_->setRange(-255, 255);
    auto* extra = new QHBoxLayout;
    extra->addWidget(new QLabel(QStringLiteral("Divisor")));
    extra->addWidget(divisor_);
    extra->addSpacing(12);
    extra->addWidget(new QLabel(QStringLiteral("Bias")));
    extra->addWidget(bias_);
    extra->addStretch(1);
    grid_->addLayout(extra, 2, 1, 1, 2);

    // The controls start from FilterParams defaults, and Identity is chosen before the combo box's
    // handler is connected, so its kernel is not loaded here and no signal reaches edited.
    show(FilterParams{});
    preset_->setCurrentIndex(1);  // Identity
    for (QSpinBox* s : controls()) connect(s, &QSpinBox::valueChanged, this, [this] { edited(); });
    // Index 0, Custom, keeps the current values; any other preset fills the controls quietly, so
    // changed is raised once, and filling_ keeps edited from switching the choice back to Custom.
    connect(preset_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (i > 0) quietly([&] { show(presets()[i].params); });
    });
  }
  Params params() const override {
    FilterParams p;
    for (int i = 0; i < 9; ++i) p.kernel[i] = kernel_[i]->value();
    p.divisor = divisor_->value();
    p.bias = bias_->value();
    return p;
  }
  void setParams(const Params& params) override {
    const auto* p = std::get_if<FilterParams>(&params);
    if (!p) return;
    quietly([&] { show(*p); });
  }

 private:
  struct Preset {
    const char* name;
    FilterParams params;
  };
  static const std::vector<Preset>& presets() {
    // Built once on first use; the Custom entry at index 0 is never loaded, since the combo box
    // handler skips index 0.
    static const std::vector<Preset> list{
        {"Custom", {}},
        {"Identity", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0}},
        {"Sharpen", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0}},
        {"Soften", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0}},
        {"Edges", {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0}},
        {"Emboss", {{-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128}},
    };
    return list;
  }
  std::vector<QSpinBox*> controls() const {
    // The nine kernel cells, then divisor and bias: every spin box whose edit makes the filter
    // custom.
    std::vector<QSpinBox*> all(kernel_.begin(), kernel_.end());
    all.push_back(divisor_);
    all.push_back(bias_);
    return all;
  }
  // Fills the controls without their change signals.
  void show(const FilterParams& p) {
    // With filling_ set, edited() drops each spin box's valueChanged; nothing here raises changed,
    // so callers wrap it in quietly().
    filling_ = true;
    for (int i = 0; i < 9; ++i) kernel_[i]->setValue(p.kernel[i]);
    divisor_->setValue(p.divisor);
    bias_->setValue(p.bias);
    filling_ = false;
  }
  // A value typed by hand makes the filter a custom one.
  void edited() {
    if (filling_) return;
    // The switch to Custom happens with the combo box's signals blocked, so its preset handler
    // does not run.
    const QSignalBlocker hold(preset_);
    preset_->setCurrentIndex(0);
    notify();
  }

  QComboBox* preset_;
  std::array<QSpinBox*, 9> kernel_{};
  QSpinBox* divisor_;
  QSpinBox* bias_;
  bool filling_ = false;
};

class EqualizeEditor : public Editor {
 public:
  explicit EqualizeEditor(QWidget* parent) : Editor(parent) {
    auto* text = new QLabel(QStringLiteral(
        "Spreads the levels of each colour channel evenly over the whole range.\nThis page has no settings."));
    grid_->addWidget(text, 0, 0, 1, 3);
  }
  // The page always gives the same default values, and setParams has nothing to fill and raises
  // nothing.
  Params params() const override { return EqualizeParams{}; }
  void setParams(const Params&) override {}
};

class FftEditor : public Editor {
 public:
  FftEditor(const QImage& original, QWidget* parent) : Editor(parent) {
    // The spectrum is computed once from the original, when the editor is built.
    view_ = new SpectrumView(spectrum(original));
    view_->setObjectName(QStringLiteral("spectrum"));
    auto* side = new QVBoxLayout;
    auto* hint = new QLabel(QStringLiteral(
        "The picture's spectrum, the mean level at the centre.\n"
        "Drag over the bright spots of a regular pattern\n(or click one) to remove those frequencies.\n"
        "Right-click a mark to drop it."));
    auto* clear = new QPushButton(QStringLiteral("Clear Marks"));
    clear->setObjectName(QStringLiteral("clearMarks"));
    side->addWidget(hint);
    side->addWidget(clear, 0, Qt::AlignLeft);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(view_, 1);
    row->addLayout(side);
    grid_->addLayout(row, 0, 0, 1, 3);
    // The marks set in the view are this page's values, so each change of them reaches notify.
    connect(view_, &SpectrumView::marksChanged, this, [this] { notify(); });
    // Clearing replaces the marks with an empty list through the view.
    connect(clear, &QPushButton::clicked, this, [this] { view_->setMarks({}); });
  }
  Params params() const override { return FftParams{view_->marks()}; }
  void setParams(const Params& params) override {
    // Other kinds of values are ignored and raise nothing.
    if (const auto* p = std::get_if<FftParams>(&params)) quietly([&] { view_->setMarks(p->marks); });
  }

 private:
  SpectrumView* view_;
};

}  // namespace

// The start values of the page's row pick the editor: every kind the variant can hold needs its
// own branch below for std::visit to accept the call.
PageEditor* makePageEditor(PreviewPage page, const QImage& original, QWidget* parent) {
  using C = ContrastParams;
  using V = HsvParams;
  using L = HslParams;
  using R = RgbParams;
  using S = LensParams;
  // The controls follow the kind of values the page's row starts from.
  return std::visit(
      Overloaded{
          [&](const C&) -> PageEditor* {
            // N must equal the number of rows given; each row pairs one spin box with one int
            // field of the values.
            return new SlidersEditor<C, 2>({{{"contrast", "Contrast", -100, 100, &C::contrast},
                                             {"brightness", "Brightness", -100, 100, &C::brightness}}},
                                           parent);
          },
          [&](const V&) -> PageEditor* {
            return new SlidersEditor<V, 3>({{{"hue", "Hue (degrees)", -180, 180, &V::hue},
                                             {"saturation", "Saturation", -100, 100, &V::saturation},
                                             {"value", "Value", -100, 100, &V::value}}},
                                           parent);
          },
          [&](const L&) -> PageEditor* {
            return new SlidersEditor<L, 3>({{{"hue", "Hue (degrees)", -180, 180, &L::hue},
                                             {"saturation", "Saturation", -100, 100, &L::saturation},
                                             {"luminosity", "Luminosity", -100, 100, &L::luminosity}}},
                                           parent);
          },
          [&](const R&) -> PageEditor* {
            // The colour shifts run from -255 to 255, one full channel range either way.
            return new SlidersEditor<R, 3>({{{"red", "Red", -255, 255, &R::red},
                                             {"green", "Green", -255, 255, &R::green},
                                             {"blue", "Blue", -255, 255, &R::blue}}},
                                           parent);
          },
          [&](const FilterParams&) -> PageEditor* { return new FilterEditor(parent); },
          [&](const EqualizeParams&) -> PageEditor* { return new EqualizeEditor(parent); },
          [&](const FftParams&) -> PageEditor* { return new FftEditor(original, parent); },
          [&](const BumpParams&) -> PageEditor* { return new BumpEditor(parent); },
          [&](const S&) -> PageEditor* {
            // The size starts at 1, so it is never 0 % of the picture.
            return new SlidersEditor<S, 2>({{{"strength", "Strength", -100, 100, &S::strength},
                                             {"radius", "Size (% of the picture)", 1, 100, &S::radius}}},
                                           parent);
          },
          [&](const WaveParams&) -> PageEditor* { return new WaveEditor(parent); },
          [&](const MorphParams&) -> PageEditor* { return new MorphEditor(parent); },
          [&](const RotateParams&) -> PageEditor* { return new RotateEditor(parent); },
      },
      pageRow(page).start());
}

}  // namespace lvx::viewer
