// The interpreter of vector image commands: the starting state, the outline
// rule, and the 22 commands. Coordinates are scaled once per command and
// rounded half up to whole pixels. Data may come from files and scripts:
// nesting is bounded (a group that holds itself would otherwise recurse
// forever) and so is the number of grid cells.
#include <algorithm>
#include <cmath>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "u/value/u_symbols.h"

namespace {

// The outermost list runs at depth 0 and a group is refused at depth 64, so at most 64 groups can
// be open inside one another.
constexpr int kMaxGroupDepth = 64;
// Also caps the number of shapes that one circles or squares command draws.
constexpr int64_t kMaxGridCells = 1 << 20;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Values outside the int32 range
// stick to its ends, because converting them directly would be undefined behaviour.
int32_t nearest(double v) {
  double r = std::floor(v + 0.5);
  // Written as a negated comparison because every comparison with NaN is false; r <= -2147483648.0
  // would let NaN through to the cast.
  if (!(r > -2147483648.0)) return INT32_MIN;  // NaN included
  return r < 2147483647.0 ? int32_t(r) : INT32_MAX;
}

// The text of a wide text or a text array; null for anything else (symbols
// included: colours and texts are written as texts).
const char16_t* textOf(const U_val& v) {
  // The pointer belongs to the value or its array, so it is used only while the command is being
  // carried out.
  if (v.isWcs()) return v.u_.wcs;
  if (v.isArray() && v.u_.array->kind() == U_array::KindText) return v.getWcsPermissive();
  return nullptr;
}

int32_t textLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The arguments of one command, elements 1 onward of its array.
class Args {
 public:
  // The array must hold at least its command symbol: with length 0, count() would wrap round to
  // the largest uint32_t. Interpreter::run skips empty arrays before it builds an Args.
  explicit Args(U_array* command) : command_(command) {}
  uint32_t count() const { return command_->length() - 1; }
  // An index past the end gives a default U_val, so the commands can ask for optional arguments
  // without checking the count first.
  U_val at(uint32_t i) const { return i < count() ? command_->valAtIndex(i + 1) : U_val(); }
  bool number(uint32_t i, double* out) const {
    double v = 0;
    // Infinities and NaN count as unreadable, and *out is then left alone, so no command computes
    // a position from them.
    if (at(i).doublePermissive(&v) != Ok || !std::isfinite(v)) return false;
    *out = v;
    return true;
  }
  // Missing or unreadable numbers count as 0.
  double numberOrZero(uint32_t i) const {
    double v = 0;
    return number(i, &v) ? v : 0;
  }
  // All or nothing for the caller: on false, out may be partly filled and must not be used.
  bool numbers(uint32_t from, uint32_t n, double* out) const {
    for (uint32_t i = 0; i < n; ++i)
      if (!number(from + i, &out[i])) return false;
    return true;
  }
  U_symbol* symbol(uint32_t i) const {
    U_val v = at(i);
    return v.isSymbol() ? v.u_.sym : nullptr;
  }

 private:
  U_array* command_;
};

class Interpreter {
 public:
  // The resolution is read once here, and a nested group's interpreter reads it again from the
  // same renderer.
  Interpreter(K_kvgRendererApi* r, bool white, double scale, int32_t minStroke, int depth)
      : r_(r), white_(white), scale_(scale), minStroke_(minStroke), depth_(depth), ppi_(r->pixelsPerInch()) {}

  // The state comes in by value: a setting made by one command holds for the later ones of this
  // list and is gone when the list ends. Elements that are not arrays starting with a symbol are
  // passed over and the rest still run.
  void run(const U_val& commands, K_kvgState state) {
    if (!commands.isArray()) return;
    U_array* list = commands.u_.array;
    for (uint32_t i = 0; i < list->length(); ++i) {
      U_val element = list->valAtIndex(i);
      if (!element.isArray() || element.u_.array->length() == 0) continue;
      U_val head = element.u_.array->valAtIndex(0);
      if (!head.isSymbol()) continue;
      command(head.u_.sym, Args(element.u_.array), &state);
    }
  }

 private:
  // Scales before rounding, so fractions of an image unit survive at larger scales: 1.5 at scale 3
  // is 4.5 and becomes pixel 5.
  int32_t px(double v) const { return nearest(v * scale_); }

  // Commands that change the drawing state get the pointer s, those that draw get it read-only,
  // and the three group commands pass on a copy. Fill and text colours go straight to the renderer
  // and have no field in K_kvgState. An unknown name matches nothing and has no effect.
  void command(U_symbol* name, const Args& a, K_kvgState* s) {
    if (name == S::fillColor.get()) return fillColor(a);
    if (name == S::textColor.get()) return textColor(a);
    if (name == S::strokeColor.get()) return strokeColor(a, s);
    if (name == S::strokeWidth.get()) return strokeWidth(a, s);
    if (name == S::verticalAlign.get()) return align(a.symbol(0), {S::top, S::middle, S::bottom}, &s->verticalAlign);
    if (name == S::textAlign.get()) return align(a.symbol(0), {S::left, S::right, S::center}, &s->textAlign);
    if (name == S::font.get()) return font(a, s);
    if (name == S::fontSize.get()) return fontSize(a, s);
    if (name == S::text.get()) return text(a, *s);
    if (name == S::textWithBackground.get()) return textWithBackground(a, *s);
    if (name == S::circle.get()) return circle(a);
    if (name == S::circles.get()) return circles(a);
    if (name == S::squares.get()) return squares(a);
    if (name == S::rect.get()) return rect(a);
    if (name == S::grid.get()) return grid(a, *s);
    if (name == S::gridCell.get()) return gridCell(a);
    if (name == S::polygon.get()) return polygon(a);
    if (name == S::lines.get()) return lines(a);
    if (name == S::transform.get()) return group(a, 3, *s);
    if (name == S::translate.get()) return group(a, 2, *s);
    if (name == S::rotate.get()) return group(a, 1, *s);
  }

  void fillColor(const Args& a) {
    U_val v = a.at(0);
    uint32_t colour = 0;
    // Transparent leaves colour at 0, whose alpha of 0 fills nothing. It is remembered separately
    // because white mode must not turn it into opaque white.
    bool transparent = v.isSymbol() && v.u_.sym == S::transparent.get();
    const char16_t* t = textOf(v);
    if (t) {
      if (argbFromHexText(&colour, t) != Ok) return;
    } else if (v.isInt()) {
      // An integer is taken with its own alpha in the top eight bits, while textColor masks those
      // bits off.
      colour = uint32_t(v.u_.i);
    } else if (!transparent) {
      return;
    }
    r_->setFillColor(white_ && !transparent ? 0xFFFFFFFFu : colour);
  }

  void textColor(const Args& a) {
    U_val v = a.at(0);
    uint32_t colour = 0;
    const char16_t* t = textOf(v);
    if (t) {
      if (rgbFromHexText(&colour, t) != Ok) return;
    } else if (v.isInt()) {
      colour = uint32_t(v.u_.i) & 0xFFFFFFu;
    } else {
      return;
    }
    r_->setTextColor(white_ ? 0xFFFFFFu : colour);
  }

  // Only a colour that applyStroke can read later is stored; anything else leaves the former
  // colour in place. The parsed number is dropped, since applyStroke parses the stored value
  // again.
  void strokeColor(const Args& a, K_kvgState* s) {
    U_val v = a.at(0);
    uint32_t ignored = 0;
    const char16_t* t = textOf(v);
    if ((t && rgbFromHexText(&ignored, t) == Ok) || v.isInt() || (v.isSymbol() && v.u_.sym == S::transparent.get()))
      s->strokeColor = v;
    K_kvgRendererApi::applyStroke(r_, *s, white_);
  }

  void strokeWidth(const Args& a, K_kvgState* s) {
    double w = 0;
    if (a.number(0, &w)) {
      // A positive width never falls below minStroke_: 0.2 at scale 1 rounds to 0, which would
      // mean no outline, and is lifted to the minimum. Just an exact 0 turns the outline off, and
      // a negative width changes nothing.
      if (w > 0) s->strokeWidth = std::max(minStroke_, px(w));
      else if (w == 0) s->strokeWidth = 0;
    }
    K_kvgRendererApi::applyStroke(r_, *s, white_);
  }

  // A missing or unlisted word leaves *out as it was, so the state holds only values that place()
  // compares against.
  static void align(U_symbol* value, std::initializer_list<U_symbol*> allowed, U_symbol** out) {
    for (U_symbol* c : allowed)
      if (value && value == c) *out = value;
  }

  // Has to follow each change of font or size: place() positions text by s->leading, which would
  // otherwise still describe the previous font.
  void selectAndMeasure(K_kvgState* s) {
    r_->selectFont(s->font, 0, s->fontSize);
    r_->fontMetrics(&s->ascent, &s->leading);
  }

  // Every font command starts again from plain Helvetica, so a bold set by an earlier one does not
  // carry over. Words may come in any order, unknown ones are ignored, and of two weights or two
  // families the later wins.
  void font(const Args& a, K_kvgState* s) {
    U_symbol* family = S::Helvetica;
    U_symbol* weight = S::normal;
    U_symbol* style = S::normal;
    for (uint32_t i = 0; i < a.count(); ++i) {
      U_symbol* word = a.symbol(i);
      if (word == S::bold.get() || word == S::light.get()) weight = word;
      else if (word == S::italic.get()) style = word;
      else if (word == S::courier.get()) family = S::Courier;
      else if (word == S::times.get()) family = S::Times;
    }
    U_symbol* key = nullptr;
    // A combination the table lacks, such as light, keeps the current font and its metrics.
    if (lookupFontKey(&key, style, weight, family) != Ok) return;
    s->font = key;
    selectAndMeasure(s);
  }

  void fontSize(const Args& a, K_kvgState* s) {
    double size = 0;
    if (!a.number(0, &size) || size < 0 || !(ppi_ > 0)) return;
    // Turns image units into points. At scale 2 and 96 pixels per inch, size 10 becomes 10 * 72 *
    // 2 / 96 = 15 points, which fontHeight turns back into 20 pixels, that is 10 units at scale 2.
    s->fontSize = size * 72 * scale_ / ppi_;
    selectAndMeasure(s);
  }

  int32_t fontHeight(const K_kvgState& s) const { return nearest(ppi_ * s.fontSize / 72); }

  // One text or line of n units whose top-left is at (x, y) in image units.
  void place(const K_kvgState& s, double x, double y, const char16_t* t, int32_t n, bool background) {
    double left = 0, right = 0, advance = 0;
    bool measured = false;
    // Left-aligned text without a background needs no extents, so the measuring call is saved. If
    // measuring fails, the shift stays 0 and the text is placed as if left-aligned.
    if (s.textAlign != S::left.get() || background) measured = r_->measureText(&left, &right, &advance, t, n) == Ok;
    double shiftX = 0;
    // Extents are in points and the shift in pixels, hence ppi_ / 72. With left 0 and right 30 at
    // 96 pixels per inch, centring moves the text 20 pixels to the left.
    if (measured && s.textAlign == S::center.get()) shiftX = -(left + right) / 2 * ppi_ / 72;
    if (measured && s.textAlign == S::right.get()) shiftX = -right * ppi_ / 72;
    int32_t h = fontHeight(s);
    // Moves the text up by the internal leading, so that the space above the letters does not push
    // them below y. With h 20 and leading 4 the shift is -4 for top, -4 - 8 = -12 for middle and
    // -20 for bottom.
    double shiftY = -s.leading;
    if (s.verticalAlign == S::middle.get()) shiftY = -s.leading - (h - s.leading) / 2.0;
    if (s.verticalAlign == S::bottom.get()) shiftY = -h;
    // Position and shift are added before the single rounding, so two rounding errors cannot add
    // up.
    int32_t dx = nearest(x * scale_ + shiftX), dy = nearest(y * scale_ + shiftY);
    // Drawn before the text, which would otherwise be covered. The height gets three tenths extra:
    // 20 pixels become 26.
    if (background) r_->rect(dx, dy, nearest(right * scale_), h + nearest(0.3 * h));
    r_->drawText(dx, dy, t, n);
  }

  // The first argument decides between the two forms: a text there means one text split at its
  // newlines, otherwise the arguments are read as triples of x, y and text.
  void text(const Args& a, const K_kvgState& s) {
    if (const char16_t* t = textOf(a.at(0))) {
      // text x y [x y ...]: line i at pair i.
      uint32_t pair = 1;
      const char16_t* line = t;
      while (true) {
        double xy[2];
        // Lines beyond the last readable pair are not drawn. For "a\nb" with 10 20 10 32, a goes
        // to (10, 20) and b to (10, 32).
        if (!a.numbers(pair, 2, xy)) break;
        int32_t n = 0;
        while (line[n] && line[n] != u'\n') ++n;
        // An empty line draws nothing but still uses up its pair, which keeps later lines matched
        // with their positions.
        if (n) place(s, xy[0], xy[1], line, n, false);
        if (!line[n]) break;
        line += n + 1;
        pair += 2;
      }
      return;
    }
    // x y text [x y text ...]
    for (uint32_t i = 0; i + 3 <= a.count(); i += 3) {
      double xy[2];
      const char16_t* t = textOf(a.at(i + 2));
      // Stops at the first bad triple; those before it are already drawn. One or two arguments
      // left over at the end are ignored.
      if (!a.numbers(i, 2, xy) || !t) break;
      place(s, xy[0], xy[1], t, textLength(t), false);
    }
  }

  void textWithBackground(const Args& a, const K_kvgState& s) {
    double xy[2];
    const char16_t* t = textOf(a.at(2));
    if (!a.numbers(0, 2, xy) || !t || !*t) return;
    place(s, xy[0], xy[1], t, textLength(t), true);
  }

  void circle(const Args& a) {
    double v[3];
    if (a.numbers(0, 3, v)) r_->circle(px(v[0]), px(v[1]), px(v[2]));
  }

  // n shapes, the k-th centred at (x + k dx, y + k dy).
  template <class F>
  void repeated(const Args& a, F draw) {
    // The six numbers are x, y, size, n, dx and dy, and all must be readable. A fractional n is
    // cut, so 2.9 draws two shapes, and 0 or a negative n draws none.
    double v[6];
    if (!a.numbers(0, 6, v) || v[3] < 0) return;
    int64_t n = std::min<int64_t>(int64_t(v[3]), kMaxGridCells);
    // Each position is computed from k and rounded by the caller's draw, so a fractional step does
    // not drift: a step of 0.4 pixels gives offsets 0, 0, 1, 1, 2.
    for (int64_t k = 0; k < n; ++k) draw(v[0] + double(k) * v[4], v[1] + double(k) * v[5], v[2]);
  }

  void circles(const Args& a) {
    repeated(a, [this](double x, double y, double radius) { r_->circle(px(x), px(y), px(radius)); });
  }

  void squares(const Args& a) {
    repeated(a, [this](double x, double y, double size) {
      // Turns the centre into the top-left corner before scaling: centre 10 and size 4 at scale 2
      // give left edge 16 and side 8.
      r_->rect(px(x - size / 2), px(y - size / 2), px(size), px(size));
    });
  }

  void rect(const Args& a) {
    r_->rect(px(a.numberOrZero(0)), px(a.numberOrZero(1)), px(a.numberOrZero(2)), px(a.numberOrZero(3)));
  }

  void grid(const Args& a, const K_kvgState& s) {
    // x0 and y0 stay in image units until px() scales them, while dx and dy are scaled here and
    // handed on unrounded, so that line spacing can be a fraction of a pixel.
    double x0 = a.numberOrZero(0), y0 = a.numberOrZero(1), dx = a.numberOrZero(2) * scale_,
           dy = a.numberOrZero(3) * scale_;
    int32_t columns = nearest(a.numberOrZero(4)), rows = nearest(a.numberOrZero(5));
    U_val all = a.at(6);
    // With true as the seventh argument the lines run over the whole drawing, from (0, 0) across
    // s.area, and no cells are filled.
    if (all.isBool() && all.u_.b) {
      r_->grid(px(x0), px(y0), dx, dy, columns, rows, {0, 0}, s.area, nullptr);
      return;
    }
    glm::ivec2 origin(px(x0), px(y0));
    // n grid lines enclose n - 1 cells: 4 columns spaced 10 pixels apart reach 30 pixels.
    glm::ivec2 extent(nearest((columns - 1.0) * dx), nearest((rows - 1.0) * dy));
    std::vector<int32_t> flags;
    int64_t cells = int64_t(columns - 1) * int64_t(rows - 1);
    // Flags are read only if the first one is an integer and the grid has cells within the limit.
    // Otherwise the lines are still drawn, with no cell filled.
    if (columns >= 2 && rows >= 2 && cells <= kMaxGridCells && a.at(7).isInt()) {
      flags.resize(size_t(cells));
      int32_t previous = 0;
      for (int64_t i = 0; i < cells; ++i) {
        U_val v = a.at(uint32_t(7 + i));
        // A missing or non-integer flag repeats the one before it, so a short list fills the rest
        // of the grid. With 3 by 3 lines, the flags 1 0 become 1, 0, 0, 0.
        if (v.isInt()) previous = v.u_.i;
        flags[size_t(i)] = previous;
      }
    }
    r_->grid(origin.x, origin.y, dx, dy, columns, rows, origin, extent, flags.empty() ? nullptr : flags.data());
  }

  void gridCell(const Args& a) {
    r_->gridCell(px(a.numberOrZero(0)), px(a.numberOrZero(1)), a.numberOrZero(2) * scale_, a.numberOrZero(3) * scale_,
                 nearest(a.numberOrZero(4)), nearest(a.numberOrZero(5)), a.at(6).isTruthy());
  }

  // Pairs that do not parse are left out.
  void polygon(const Args& a) {
    if ((a.count() + 1) % 2 == 0) return;  // the symbol and whole pairs: an odd element count
    std::vector<glm::ivec2> points;
    for (uint32_t i = 0; i + 1 < a.count(); i += 2) {
      double xy[2];
      if (a.numbers(i, 2, xy)) points.emplace_back(px(xy[0]), px(xy[1]));
    }
    r_->polygon(points.data(), int32_t(points.size()));
  }

  void lines(const Args& a) {
    // Each segment takes four numbers. Unlike polygon, one unreadable number drops the whole
    // command, since leaving out a point would pair the later ends wrongly.
    if (a.count() % 4 != 0) return;
    std::vector<glm::ivec2> points;
    for (uint32_t i = 0; i < a.count(); i += 2) {
      double xy[2];
      if (!a.numbers(i, 2, xy)) return;
      points.emplace_back(px(xy[0]), px(xy[1]));
    }
    r_->lines(points.data(), int32_t(points.size()));
  }

  // transform (3 numbers: dx dy degrees), translate (2: dx dy), rotate (1:
  // degrees), then the group.
  void group(const Args& a, uint32_t numbers, const K_kvgState& s) {
    double v[3] = {0, 0, 0};
    U_val commands = a.at(numbers);
    // All checks come before saveState, so a refused group leaves the renderer untouched.
    if (!a.numbers(0, numbers, v) || !commands.isArray() || depth_ >= kMaxGroupDepth) return;
    r_->saveState();
    // Translation comes before rotation, so the offset runs along the axes of the enclosing frame
    // and not along the turned ones.
    if (numbers >= 2) r_->translate(v[0] * scale_, v[1] * scale_);
    // The angle is the third number of transform but the only one of rotate.
    if (numbers != 2) r_->rotate(v[numbers == 3 ? 2 : 0]);
    // The nested interpreter gets a copy of s. run() returns normally even for commands it cannot
    // read, so the restoreState below pairs with the saveState above.
    Interpreter(r_, white_, scale_, minStroke_, depth_ + 1).run(commands, s);
    r_->restoreState();
  }

  K_kvgRendererApi* r_;
  bool white_;
  double scale_;
  int32_t minStroke_;
  int depth_;
  double ppi_;
};

// Looked up once and remembered. If the table had no plain Helvetica, k would keep the family
// symbol it starts with.
U_symbol* defaultFont() {
  static U_symbol* key = [] {
    U_symbol* k = S::Helvetica;
    lookupFontKey(&k, S::normal, S::normal, S::Helvetica);
    return k;
  }();
  return key;
}

}  // namespace

int K_kvgRendererApi::applyStroke(K_kvgRendererApi* renderer, const K_kvgState& state, bool white) {
  if (!renderer) return 1;
  const U_val& c = state.strokeColor;
  // Tested before the colour is parsed, so a width of 0 succeeds whatever the stored colour is.
  if (state.strokeWidth == 0 || (c.isSymbol() && c.u_.sym == S::transparent.get())) {
    renderer->noStroke();
    return 0;
  }
  uint32_t rgb = 0;
  const char16_t* t = textOf(c);
  if (t) {
    if (rgbFromHexText(&rgb, t) != Ok) return 1;
  } else if (c.isInt()) {
    rgb = uint32_t(c.u_.i) & 0xFFFFFFu;
  } else {
    return 1;
  }
  // White replaces the colour only after it has been read, so an unreadable colour fails in white
  // mode too.
  renderer->setStroke(white ? 0xFFFFFFu : rgb, state.strokeWidth);
  return 0;
}

// The renderer's colours and font are not set from state here; the caller must have selected them
// already, as drawKvg does.
int K_kvgRendererApi::drawKvgCommands(K_kvgRendererApi* renderer, const U_val& commands, bool white, double scale,
                                      const K_kvgState& state, int32_t minStrokeWidth) {
  if (renderer) Interpreter(renderer, white, scale, minStrokeWidth, 0).run(commands, state);
  return 0;
}

int K_kvgRendererApi::drawKvg(K_kvgRendererApi* renderer, const U_val& image, bool white, double scale,
                              int32_t minStrokeWidth, glm::ivec2 area) {
  if (!renderer) return 1;
  K_kvgState state;
  // At scale 2.4 with a minimum of 1, the outline is 2 pixels wide.
  state.strokeWidth = std::max(minStrokeWidth, nearest(scale));
  uint32_t ink = white ? 0xFFFFFFu : 0;
  renderer->setFillColor(white ? 0xFFFFFFFFu : 0xFF000000u);
  renderer->setStroke(ink, state.strokeWidth);
  renderer->setTextColor(ink);
  state.font = defaultFont();
  // Rounds 10 x scale to one decimal: scale 1.234 gives floor(123.9) / 10 = 12.3 points.
  state.fontSize = std::floor(scale * 10 * 10 + 0.5) / 10;
  renderer->selectFont(state.font, 0, state.fontSize);
  renderer->fontMetrics(&state.ascent, &state.leading);
  state.verticalAlign = S::top;
  state.textAlign = S::left;
  state.area = area;
  // Kept in the state as well as sent to the renderer above, because a later strokeWidth command
  // sends width and colour together and takes the colour from here.
  state.strokeColor = U_val(u"000");
  return drawKvgCommands(renderer, image, white, scale, state, minStrokeWidth);
}
