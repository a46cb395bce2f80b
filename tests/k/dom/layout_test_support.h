// A headless window that loads a KML text with rules, renders it at 72 dots
// per inch (one point per pixel) and answers its records as printed texts,
// for the layout and paint tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <catch.hpp>

#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

inline std::string printedValue(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  return U_val(false, text).toStdString();
}

struct LayoutWindow {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  ~LayoutWindow() { delete window; }

  LayoutWindow& load(const char16_t* kml, double width = 1000, double height = 7000000,
                     const char16_t* rules = nullptr) {
    window->setClientSize({width, height});
    U_map* root = window->newNodeFromKmlText(kml);
    REQUIRE(root);
    REQUIRE(window->setDocument(root, false) == Ok);
    K_domApi::releaseNode(&root);
    window->clearStyleRules(false);
    if (rules) {
      U_val parsed = U::read(rules);
      REQUIRE(parsed.isArray());
      window->addStyleRules(parsed.u_.array, false);
    }
    window->addStyleRulesFromKml(window->root(), false);
    return *this;
  }
  int render() {
    K_nullWindow::RenderScope scope(window);
    return window->render(nullptr, -1, -1, -1, false);
  }
  // The printed arguments of every call with the name since the last mark,
  // in order.
  std::vector<std::string> records(const char16_t* name) const {
    std::vector<std::string> out;
    auto mark = marks_.find(name);
    for (int32_t i = mark == marks_.end() ? 0 : mark->second; i < window->renderOpCount(name); ++i)
      out.push_back(printedValue(U_val(window->renderOpArguments(name, i))));
    return out;
  }
  std::vector<std::string> borders() const { return records(u"addBorderRenderOp"); }
  std::vector<std::string> texts() const { return records(u"addContentRenderOp"); }
  // Later records() answer only calls made after this.
  void mark() {
    for (const char16_t* name : {u"addBorderRenderOp", u"addContentRenderOp", u"copyFromBackingBuffer",
                                 u"addNewBegunTransformation", u"endTransformation", u"releaseTransformation"})
      marks_[name] = window->renderOpCount(name);
  }

 private:
  std::map<std::u16string, int32_t> marks_;
};

// One document on a page of the given width and the records it must give.
struct LayoutCase {
  const char* name;
  double pageWidth;
  const char16_t* kml;
  // Every border record, in order (unchecked when empty).
  std::vector<std::string> borders;
  // The first text records, in order.
  std::vector<std::string> texts;
  // The text records are all there are.
  bool allTexts = false;
};

inline void checkCases(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    SECTION(c.name) {
      LayoutWindow w;
      w.load(c.kml, c.pageWidth);
      REQUIRE(w.render() == Ok);
      if (!c.borders.empty()) CHECK(w.borders() == c.borders);
      std::vector<std::string> texts = w.texts();
      if (!c.allTexts && texts.size() > c.texts.size()) texts.resize(c.texts.size());
      CHECK(texts == c.texts);
    }
  }
}
