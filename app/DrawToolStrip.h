// The option strip of one drawing tool: a frame that builds its own controls
// the first time it is shown, reached or the window has painted once, and
// then reads their values from the drawing engine and their enabling from
// the current format. What a strip holds is its tool's options class
// (DrawToolOptions.h); the window's handlers reach the controls by name
// through StripControl, which builds that one strip and no other.
#pragma once

#include <QFrame>

#include <array>
#include <cstddef>
#include <optional>

class fMain;
class QShowEvent;

// What the strips show of the current format and the clipboard.
struct tStripState {
  bool HasFormat = false;
  bool Is32 = false;
  // The clipboard holds another program's picture.
  bool ForeignBitmap = false;
  int HotSpotX = 0;
  int HotSpotY = 0;
};

class DrawToolStrip : public QFrame {
 public:
  // Borderless, hidden and of the designed size.
  DrawToolStrip(QWidget& Parent, fMain& Window);

  // Builds the controls unless they exist.
  virtual void Build() = 0;
  virtual bool IsBuilt() const = 0;
  // The control that takes the focus when the tool is chosen; none for
  // tools whose strip has no list or box to type into.
  virtual QWidget* FirstOption() = 0;
  // Brings built controls to the state; a strip not built yet reads it when it is.
  virtual void ShowState(const tStripState& State) = 0;

 protected:
  // Runs once the controls exist: shows them and gives them the window's state.
  void pvBuilt();
  // Sizes the captions to their text whenever the strip shows, not when it
  // is built: measuring captions nobody sees would load faces no text needs.
  virtual void pvFitCaptions();
  void showEvent(QShowEvent* event) override;

  fMain& m_window;
};

// A strip holding the options class Options, which builds, wires and fills
// its controls in its constructor (strip, window) and declares the tool it
// serves as kTool.
template <class Options>
class ToolStrip final : public DrawToolStrip {
 public:
  using DrawToolStrip::DrawToolStrip;

  // The controls, built on the first call.
  Options& Controls() {
    if (!m_options) {
      m_options.emplace(static_cast<QFrame&>(*this), m_window);
      pvBuilt();
    }
    return *m_options;
  }

  void Build() override { Controls(); }
  bool IsBuilt() const override { return m_options.has_value(); }
  QWidget* FirstOption() override { return Controls().FirstOption(); }
  void ShowState(const tStripState& State) override {
    if (m_options) m_options->ShowState(State);
  }

 private:
  void pvFitCaptions() override {
    DrawToolStrip::pvFitCaptions();
    if constexpr (requires(Options& o) { o.CaptionsFitted(); })
      if (m_options) m_options->CaptionsFitted();
  }

  std::optional<Options> m_options;
};

// The ten strips, index i the strip of tool i (index 0 unused).
using DrawToolStrips = std::array<DrawToolStrip*, 11>;

// A control of a strip by the name the window's handlers use. Only a use
// (->, *, get() or a cast to its own type) builds its strip; asking whether
// it exists or comparing it with a widget does not, as a control not yet
// built is no widget's equal. Before the window has made its strips there is
// no control to reach: get() gives none.
template <class T>
class StripControl {
 public:
  using Getter = T* (*)(DrawToolStrip&);
  StripControl(DrawToolStrip* const* Strip, Getter Get) : m_strip(Strip), m_get(Get) {}

  T* get() const { return *m_strip ? m_get(**m_strip) : nullptr; }
  explicit operator T*() const { return get(); }
  // Whether the control exists, its strip built.
  explicit operator bool() const { return pvBuilt(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  template <class P>
  friend bool operator==(const StripControl& Control, P* Other) {
    return Other && Control.pvBuilt() && static_cast<const QObject*>(Control.get()) == Other;
  }
  friend bool operator==(const StripControl& Control, std::nullptr_t) { return !Control.pvBuilt(); }

 private:
  bool pvBuilt() const { return *m_strip && (*m_strip)->IsBuilt(); }

  DrawToolStrip* const* m_strip;
  Getter m_get;
};

// Whether the options classes serve the tools 1 to 10 once each, so that
// every strip slot gets exactly one strip.
template <class... Options>
constexpr bool EachToolOnce() {
  constexpr size_t places = std::tuple_size_v<DrawToolStrips>;
  std::array<int, places> served{};
  const std::array<int, sizeof...(Options)> tools{Options::kTool...};
  for (int tool : tools) {
    if (tool < 1 || size_t(tool) >= places) return false;
    ++served[size_t(tool)];
  }
  for (size_t i = 1; i < places; ++i)
    if (served[i] != 1) return false;
  return true;
}

namespace strip_detail {

template <class M>
struct Member;
template <class O, class C>
struct Member<C* O::*> {
  using Options = O;
  using Control = C;
  static constexpr bool kArray = false;
};
template <class O, class C, size_t N>
struct Member<std::array<C*, N> O::*> {
  using Options = O;
  using Control = C;
  static constexpr bool kArray = true;
};

}  // namespace strip_detail

// The StripControl of the options member Control (element Index of an array
// of them) in the strip of its tool.
template <auto Control, size_t Index = 0>
auto StripOf(const DrawToolStrips& Strips) {
  using M = strip_detail::Member<decltype(Control)>;
  using C = typename M::Control;
  return StripControl<C>(&Strips[size_t(M::Options::kTool)], [](DrawToolStrip& Strip) -> C* {
    auto& options = static_cast<ToolStrip<typename M::Options>&>(Strip).Controls();
    if constexpr (M::kArray) return (options.*Control)[Index];
    else return options.*Control;
  });
}
