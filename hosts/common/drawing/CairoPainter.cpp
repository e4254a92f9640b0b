/*
 * Draws fills, tiled patterns, pictures and text by mapping layer rectangles to device pixels
 * through m_scale and then calling cairo or pango. Pictures are first exchanged for the art
 * m_scale picks, whose own dpi then enters the mapping. The drawing methods restore the cairo
 * state they change; only PushClip leaves a saved state behind, for PopClip to take off. Measure
 * needs no painter: it uses a shared pango context at factor 1, so its results are in layer units.
 */
#include "CairoPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <string>

#include "host/Text.h"

namespace zhost {

namespace {

// One light CJK-capable face serves every face name the program uses.
constexpr const char* kUiFace = "WenQuanYi Micro Hei";

// Red sits in the low byte and blue in the third, so 0x0000FF gives cairo (1, 0, 0). Higher bits
// are ignored and the source is opaque.
void SetColor(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

PangoContext* MeasuringContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 96.0);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Hinted metrics would be rounded to whole pixels and distort the cell-to-em ratio that
    // Describe works out.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, opts);
    cairo_font_options_destroy(opts);
    return c;
  }();
  return ctx;
}

// GDI heights: negative is the character (em) height, positive the cell
// height; the size times `factor`, for a denser display.
PangoFontDescription* Describe(const FontSpec& font, double factor = 1.0) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, CairoPainter::FaceFor(font.face));
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // px ends up 0 only for a positive height, which selects the cell-height case; height 0 falls
  // back to an em of 12 pixels.
  int px = font.height < 0 ? -font.height : font.height == 0 ? 12 : 0;
  if (px == 0) {
    // Cell height: scale the em so that ascent + descent fits it.
    pango_font_description_set_absolute_size(desc, font.height * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(MeasuringContext(), desc, nullptr);
    int cell = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
    pango_font_metrics_unref(m);
    // The trial size above used the wanted cell height as the em, which now shrinks by the
    // measured ratio: height 20 with a cell of 25 pixels gives 20 * 20 / 25 = 16. The cell is in
    // pango units, hence PANGO_SCALE.
    double em = cell > 0 ? font.height * static_cast<double>(font.height) * PANGO_SCALE / cell : font.height;
    pango_font_description_set_absolute_size(desc, em * factor * PANGO_SCALE);
  } else {
    pango_font_description_set_absolute_size(desc, px * factor * PANGO_SCALE);
  }
  return desc;
}

}  // namespace

const char* CairoPainter::FaceFor(const std::u16string&) { return kUiFace; }

FontMetrics CairoPainter::Measure(const FontSpec& font) {
  // Underline and strike-out are left out of the key because they change none of these metrics.
  static std::map<std::tuple<std::u16string, int, int, bool>, FontMetrics> cache;
  auto key = std::make_tuple(font.face, font.height, font.weight, font.italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  PangoFontDescription* desc = Describe(font);
  PangoFontMetrics* m = pango_context_get_metrics(MeasuringContext(), desc, nullptr);
  FontMetrics out;
  out.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  // Ascent and descent are rounded up separately, so 11.2 and 2.3 give 12 + 3 = 15, not 14.
  out.height = out.ascent + PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
  PangoLayout* layout = pango_layout_new(MeasuringContext());
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // Adding one before halving rounds to nearest: w = 338 gives 13, then (13 + 1) / 2 = 7 for a
  // true average of 6.5.
  out.aveCharWidth = (w / 26 + 1) / 2;  // the average the dialog units are based on
  g_object_unref(layout);
  pango_font_description_free(desc);
  cache.emplace(key, out);
  return out;
}

// The const_cast only satisfies cairo's signature: the callers here use the surface as a source
// and never draw on it. Rows must be packed at width * 4 bytes, and cairo takes the colours as
// premultiplied by alpha.
cairo_surface_t* SurfaceOf(const Picture& dib) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(dib.pixels.data())), CAIRO_FORMAT_ARGB32,
      dib.width, dib.height, dib.width * 4);
}

// Clips intersect, so a nested one can only narrow the area. Calls must pair with PopClip in
// nesting order.
void CairoPainter::PushClip(const Rect& layer) {
  Rect rc = m_scale.ToDevice(layer);
  cairo_save(m_cr);
  cairo_rectangle(m_cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_clip(m_cr);
}

void CairoPainter::PopClip() { cairo_restore(m_cr); }

void CairoPainter::FillRect(const Rect& layer, Color color) {
  Rect rc = m_scale.ToDevice(layer);
  cairo_save(m_cr);
  SetColor(m_cr, color);
  cairo_rectangle(m_cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
}

void CairoPainter::FillPattern(const Rect& layer, const Picture& layerTile, Point layerOrigin) {
  int artDpi = PixelScale::kBaseDpi;
  const Picture& tile = m_scale.ArtFor(layerTile, &artDpi);
  if (tile.Empty()) return;
  Rect rc = m_scale.ToDevice(layer);
  Point origin = m_scale.ToDevice(layerOrigin);
  cairo_surface_t* s = SurfaceOf(tile);
  cairo_save(m_cr);
  cairo_set_source_surface(m_cr, s, 0, 0);
  // The grid starts at the origin; art of another scale than the display's is sized to it.
  bool exact = artDpi == m_scale.Dpi();
  // A pattern matrix maps device pixels to art pixels, the inverse of a drawing transform. The
  // translation, though added last, applies first: with art at 192 dpi on a 96 dpi display toArt
  // is 2, and device x 15 with origin 10 reads art column (15 - 10) * 2 = 10.
  double toArt = static_cast<double>(artDpi) / m_scale.Dpi();
  cairo_matrix_t grid;
  cairo_matrix_init_scale(&grid, toArt, toArt);
  cairo_matrix_translate(&grid, -origin.x, -origin.y);
  cairo_pattern_set_matrix(cairo_get_source(m_cr), &grid);
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(cairo_get_source(m_cr), exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_rectangle(m_cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
  cairo_surface_destroy(s);
}

void CairoPainter::StretchPicture(const Rect& layerDst, const Picture& picture, const Rect& layerSrc) {
  // The part of the art for this scale that the layer's source rectangle
  // names, mapped with the art's own scale.
  int artDpi = PixelScale::kBaseDpi;
  const Picture& src = m_scale.ArtFor(picture, &artDpi);
  Rect dst = m_scale.ToDevice(layerDst);
  Rect srcRect = PixelScale(artDpi).ToDevice(layerSrc);
  int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // This must precede the divisions by sw and sh. Reversed rectangles draw nothing, so there is no
  // mirroring.
  if (src.Empty() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_surface_t* s = SurfaceOf(src);
  cairo_save(m_cr);
  cairo_rectangle(m_cr, dst.left, dst.top, dw, dh);
  cairo_clip(m_cr);
  cairo_translate(m_cr, dst.left, dst.top);
  cairo_scale(m_cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
  // The offset is in source pixels because the scale is already set. With srcRect from 32 to 64
  // and dw = 48 the scale is 1.5: column 32 lands on dst.left and column 64 on dst.left + 48,
  // where the clip ends.
  cairo_set_source_surface(m_cr, s, -srcRect.left, -srcRect.top);
  // Same-size copies stay pixel exact; scaled ones are smoothed.
  bool exact = dw == sw && dh == sh;
  cairo_pattern_set_filter(cairo_get_source(m_cr), exact || dw > sw ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Scaling can sample beyond the picture's edge; padding repeats the edge pixels there, where
  // transparency would fade the border.
  cairo_pattern_set_extend(cairo_get_source(m_cr), exact ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
  cairo_surface_destroy(s);
}

void CairoPainter::DrawText(const std::u16string& text, const Rect& layer, const FontSpec& font, Color color,
                            unsigned format) {
  using F = TextFormat;
  Rect rc = m_scale.ToDevice(layer);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  cairo_save(m_cr);
  if ((format & F::kNoClip) == 0) {
    cairo_rectangle(m_cr, rc.left, rc.top, w, h);
    cairo_clip(m_cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(m_cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96.0);
  // The font itself is scaled, so tw and th below are device pixels and compare directly with w
  // and h.
  PangoFontDescription* desc = Describe(font, m_scale.Factor());
  pango_layout_set_font_description(layout, desc);
  std::string utf8 = Utf8(text);
  // Pango would start a new line at each line feed.
  if ((format & F::kSingleLine) != 0) std::replace(utf8.begin(), utf8.end(), '\n', ' ');
  pango_layout_set_text(layout, utf8.c_str(), -1);
  if (font.underline || font.strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // The layout takes its own reference, so the list is released here; the inserted attributes
    // belong to the list.
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  // Pango aligns wrapped text within this width, while unwrapped text is shifted as one block
  // further down; doing both would move it twice.
  if ((format & F::kWordBreak) != 0 && w > 0) {
    pango_layout_set_width(layout, w * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, (format & F::kCenter) != 0  ? PANGO_ALIGN_CENTER
                                       : (format & F::kRight) != 0 ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
  }
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  double x = rc.left, y = rc.top;
  if ((format & F::kWordBreak) == 0) {
    // Text wider than the rectangle gets a negative offset: w = 100 and tw = 130 shift it by -15,
    // so both ends overhang equally.
    if ((format & F::kCenter) != 0) x += (w - tw) / 2;
    else if ((format & F::kRight) != 0) x += w - tw;
  }
  // Vertical alignment applies to single-line text only, as in GDI; other text stays at the top.
  if ((format & F::kSingleLine) != 0) {
    if ((format & F::kVCenter) != 0) y += (h - th) / 2;
    else if ((format & F::kBottom) != 0) y += h - th;
  }
  SetColor(m_cr, color);
  cairo_move_to(m_cr, x, y);
  pango_cairo_show_layout(m_cr, layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_restore(m_cr);
}

}  // namespace zhost
