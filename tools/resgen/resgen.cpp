// resgen: draws the launcher's bitmaps and icons with cairo and writes them
// into the folder given as the only argument:
//   bitmaps/bmp130.bmp ... bitmaps/bmp151.bmp   24-bit BMP resources
//   bitmaps/bmpN@1.5x.bmp, bitmaps/bmpN@2x.bmp   the same, drawn for denser displays
//   zimbrel.ico                                 128x128 32-bit icon
//   icons/hicolor/<N>x<N>/apps/com.tolvo.Zimbrel.png
//   windows/zimbrel.ico     the Windows program's icon, 16 to 256 pixels
//   windows/installer.bmp   the picture of the installer's first and last pages
// The output depends on nothing but this code (no clock, no randomness, no
// fonts), so the committed files can be checked by regenerating them.

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

// Window background and the other colours the bitmaps share.
constexpr Rgb kBackground{54, 190, 250};
constexpr Rgb kGlyphWhite{255, 255, 255};
constexpr Rgb kGlyphOutline{61, 155, 214};
constexpr Rgb kFocusTop{114, 242, 255};
constexpr Rgb kFocusBottom{77, 214, 252};
constexpr Rgb kSeparator{10, 152, 222};
constexpr Rgb kTabInactiveFill{42, 169, 240};
constexpr Rgb kTabInactiveHighlight{74, 185, 246};
constexpr Rgb kTabInactiveBorder{23, 147, 221};
constexpr Rgb kTabActiveFill{247, 251, 254};
constexpr Rgb kTabActiveBorder{33, 117, 180};
constexpr Rgb kTabCloseInactiveGround{41, 168, 240};
constexpr Rgb kTabCloseInactiveCross{117, 195, 241};
constexpr Rgb kTabCloseActiveCross{183, 224, 248};
constexpr Rgb kTabCloseHover{223, 102, 102};
constexpr Rgb kGripDot{35, 128, 192};

// ---------------------------------------------------------------------------
// Small cairo helpers

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Surface makeSurface(cairo_format_t format, int width, int height)
{
    Surface s{cairo_image_surface_create(format, width, height)};
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a cairo surface");
    return s;
}

Context makeContext(const Surface& s)
{
    Context cr{cairo_create(s.get())};
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a cairo context");
    return cr;
}

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Solid pixel-aligned rectangle with no antialiasing, so the colour is exact.
void fillRect(cairo_t* cr, Rgb c, int x, int y, int w, int h)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setColour(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fillPixel(cairo_t* cr, Rgb c, int x, int y) { fillRect(cr, c, x, y, 1, 1); }

std::uint32_t pixelAt(const Surface& s, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(s.get()) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s.get());
    std::uint32_t p = 0;
    std::memcpy(&p, row + 4 * x, 4);
    return p;
}

// ---------------------------------------------------------------------------
// File writers

class Bytes {
public:
    void u8(unsigned v) { data_.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    const std::vector<std::uint8_t>& data() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& data)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Uncompressed 24-bit BMP: BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up
// rows padded to 4 bytes, 2835 pixels per metre (72 dpi).
void writeBmp(const fs::path& path, const Surface& s)
{
    cairo_surface_flush(s.get());
    const int w = cairo_image_surface_get_width(s.get());
    const int h = cairo_image_surface_get_height(s.get());
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(h);
    constexpr std::uint32_t headersSize = 14 + 40;

    Bytes b;
    b.u8('B'); b.u8('M');
    b.u32(headersSize + imageSize);
    b.u16(0); b.u16(0);
    b.u32(headersSize);
    b.u32(40);
    b.u32(static_cast<std::uint32_t>(w));
    b.u32(static_cast<std::uint32_t>(h));
    b.u16(1);          // planes
    b.u16(24);         // bits per pixel
    b.u32(0);          // BI_RGB
    b.u32(imageSize);
    b.u32(2835); b.u32(2835);
    b.u32(0); b.u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixelAt(s, x, y);
            b.u8(p); b.u8(p >> 8); b.u8(p >> 16);
        }
        for (std::uint32_t i = static_cast<std::uint32_t>(w) * 3; i < rowBytes; ++i)
            b.u8(0);
    }
    writeFile(path, b.data());
}

// cairo keeps premultiplied alpha; icon files want straight alpha.
std::array<unsigned, 4> straightBgra(std::uint32_t p)
{
    const unsigned a = p >> 24;
    if (a == 0)
        return {0, 0, 0, 0};
    auto un = [a](unsigned c) { return (c * 255 + a / 2) / a; };
    return {un(p & 0xFF), un((p >> 8) & 0xFF), un((p >> 16) & 0xFF), a};
}

// cairo's PNG of a surface, in memory.
std::vector<std::uint8_t> pngBytes(const Surface& s)
{
    std::vector<std::uint8_t> png;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(s.get(), append, &png) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode a PNG");
    return png;
}

// One icon image as an icon file holds it: a BITMAPINFOHEADER of double
// height, the BGRA pixels bottom-up and a 1-bit AND mask (set only where the
// pixel is fully transparent); 256-pixel images as PNG, as Windows keeps them.
std::vector<std::uint8_t> iconImage(const Surface& s)
{
    cairo_surface_flush(s.get());
    const int w = cairo_image_surface_get_width(s.get());
    const int h = cairo_image_surface_get_height(s.get());
    if (w >= 256)
        return pngBytes(s);
    const std::uint32_t xorSize = static_cast<std::uint32_t>(w * h * 4);
    const std::uint32_t maskStride = static_cast<std::uint32_t>((w + 31) / 32 * 4);
    const std::uint32_t andSize = maskStride * static_cast<std::uint32_t>(h);

    Bytes b;
    b.u32(40);
    b.u32(static_cast<std::uint32_t>(w));
    b.u32(static_cast<std::uint32_t>(2 * h));  // XOR image plus AND mask
    b.u16(1); b.u16(32);
    b.u32(0);                                  // BI_RGB
    b.u32(xorSize + andSize);
    b.u32(0); b.u32(0); b.u32(0); b.u32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            for (unsigned c : straightBgra(pixelAt(s, x, y)))
                b.u8(c);
    for (int y = h - 1; y >= 0; --y) {
        std::vector<unsigned> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if ((pixelAt(s, x, y) >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= 0x80u >> (x % 8);
        for (unsigned v : row)
            b.u8(v);
    }
    return b.data();
}

// Icon file of 32-bit images: ICONDIR, one ICONDIRENTRY per image, then the
// images in the same order.
void writeIco(const fs::path& path, const std::vector<Surface>& images)
{
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const Surface& s : images)
        encoded.push_back(iconImage(s));
    Bytes b;
    b.u16(0); b.u16(1); b.u16(static_cast<unsigned>(images.size()));  // ICONDIR: reserved, icon, count
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int w = cairo_image_surface_get_width(images[i].get());
        const int h = cairo_image_surface_get_height(images[i].get());
        b.u8(w >= 256 ? 0 : w); b.u8(h >= 256 ? 0 : h);
        b.u8(0); b.u8(0);                      // no palette, reserved
        b.u16(1); b.u16(32);                   // planes, bits per pixel
        b.u32(static_cast<std::uint32_t>(encoded[i].size()));
        b.u32(offset);
        offset += static_cast<std::uint32_t>(encoded[i].size());
    }
    std::vector<std::uint8_t> file = b.data();
    for (const auto& image : encoded)
        file.insert(file.end(), image.begin(), image.end());
    writeFile(path, file);
}

void writePng(const fs::path& path, const Surface& s)
{
    fs::create_directories(path.parent_path());
    if (cairo_surface_write_to_png(s.get(), path.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

// ---------------------------------------------------------------------------
// Scales. Every bitmap is drawn from the same code at each scale: its sizes
// in 96-DPI pixels are multiplied out (halves up, as the hosts map them),
// while outlines and steps stay one device pixel wide, so the art for a
// dense display is finer, not the 1x picture enlarged.

struct Scale {
    double k;    // device pixels per 96-DPI pixel
    const char* suffix;  // of the file name
    int operator()(double v) const { return static_cast<int>(std::floor(v * k + 0.5)); }
};

constexpr Scale kScales[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}};

// ---------------------------------------------------------------------------
// Caption buttons (34 x 22): white glyph with a 1 px outline

constexpr int kCaptionW = 34;
constexpr int kCaptionH = 22;

enum class Glyph { Close, Maximize, Minimize, Restore };

// Vertical gradient with exact end colours in the first and last rows.
Surface makeGradient(int w, int h, Rgb top, Rgb bottom)
{
    Surface s = makeSurface(CAIRO_FORMAT_RGB24, w, h);
    Context cr = makeContext(s);
    for (int y = 0; y < h; ++y) {
        const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
        fillRect(cr.get(), Rgb{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)}, 0, y, w, 1);
    }
    cairo_surface_flush(s.get());
    return s;
}

// A square ring with a stroke `weight` pixels wide, outlined by 1 px on both
// sides; `ground` repaints what the ring covers so it hides what lies behind.
void outlinedSquare(cairo_t* cr, cairo_pattern_t* ground, int x, int y, int size, int weight)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source(cr, ground);
    cairo_rectangle(cr, x - 1, y - 1, size + 2, size + 2);
    cairo_fill(cr);
    setColour(cr, kGlyphOutline);
    cairo_rectangle(cr, x - 1, y - 1, size + 2, size + 2);
    cairo_rectangle(cr, x + weight + 1, y + weight + 1, size - 2 * weight - 2, size - 2 * weight - 2);
    cairo_fill(cr);
    setColour(cr, kGlyphWhite);
    cairo_rectangle(cr, x, y, size, size);
    cairo_rectangle(cr, x + weight, y + weight, size - 2 * weight, size - 2 * weight);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawGlyph(cairo_t* cr, cairo_pattern_t* ground, Glyph glyph, const Scale& S)
{
    // Glyphs are centred on the button: the single ones in a 10 x 10 box,
    // the restore pair in 12 x 12.
    const int box = S(10);
    const int left = (S(kCaptionW) - box) / 2;
    const int top = (S(kCaptionH) - box) / 2;
    switch (glyph) {
    case Glyph::Close: {
        // Drawn pixel by pixel so it is as crisp as the square glyphs: each
        // bar is a staircase (three pixels across at 1x) along a diagonal of
        // the box, and the outline is every pixel that touches a bar along a
        // row or column.
        const int r = S(1);
        auto bar = [&](int i, int j) { return std::abs(i - j) <= r || std::abs(i + j - (box - 1)) <= r; };
        auto inBox = [&](int i, int j) { return i >= 0 && i < box && j >= 0 && j < box; };
        for (int j = -1; j <= box; ++j)
            for (int i = -1; i <= box; ++i) {
                if (inBox(i, j) && bar(i, j)) {
                    fillPixel(cr, kGlyphWhite, left + i, top + j);
                    continue;
                }
                for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (inBox(i + di, j + dj) && bar(i + di, j + dj)) {
                        fillPixel(cr, kGlyphOutline, left + i, top + j);
                        break;
                    }
            }
        break;
    }
    case Glyph::Maximize:
        outlinedSquare(cr, ground, left, top, box, S(2));
        break;
    case Glyph::Minimize: {
        const int bar = S(2);
        const int barTop = top + (box - bar) / 2;
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        setColour(cr, kGlyphOutline);
        cairo_rectangle(cr, left - 1, barTop - 1, box + 2, bar + 2);
        cairo_fill(cr);
        setColour(cr, kGlyphWhite);
        cairo_rectangle(cr, left, barTop, box, bar);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
    case Glyph::Restore:
        // Back window up and to the right, front window hiding its corner.
        outlinedSquare(cr, ground, left + S(2), top - S(1), S(9), S(2));
        outlinedSquare(cr, ground, left - S(1), top + S(2), S(9), S(2));
        break;
    }
}

Surface captionButton(Glyph glyph, bool focus, const Scale& S)
{
    const int w = S(kCaptionW), h = S(kCaptionH);
    Surface ground = focus ? makeGradient(w, h, kFocusTop, kFocusBottom) : makeGradient(w, h, kBackground, kBackground);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(ground.get());
    Surface s = makeSurface(CAIRO_FORMAT_RGB24, w, h);
    Context cr = makeContext(s);
    cairo_set_source(cr.get(), pattern);
    cairo_paint(cr.get());
    drawGlyph(cr.get(), pattern, glyph, S);
    cairo_pattern_destroy(pattern);
    return s;
}

// ---------------------------------------------------------------------------
// Tab strip pieces

Surface solid(int w, int h, Rgb c)
{
    Surface s = makeSurface(CAIRO_FORMAT_RGB24, w, h);
    Context cr = makeContext(s);
    fillRect(cr.get(), c, 0, 0, w, h);
    return s;
}

// 109 x 28 tab: 1 px border, corner pixels left in the window colour so the
// tab reads as slightly rounded.
Surface tabButton(bool active, const Scale& S)
{
    const int w = S(109), h = S(28), b = S(1);
    Surface s = solid(w, h, active ? kTabActiveBorder : kTabInactiveBorder);
    Context cr = makeContext(s);
    fillRect(cr.get(), active ? kTabActiveFill : kTabInactiveFill, b, b, w - 2 * b, h - 2 * b);
    if (!active)
        fillRect(cr.get(), kTabInactiveHighlight, b, b, w - 2 * b, b);
    for (int x : {0, w - b})
        for (int y : {0, h - b})
            fillRect(cr.get(), kBackground, x, y, b, b);
    return s;
}

// 13 x 13 close button of a tab. The hover image is a red tile whose corner
// pixels take the tab's own colour; the others are a cross on the tab colour.
Surface tabClose(Rgb ground, Rgb cross, bool hover, const Scale& S)
{
    const int n = S(13), b = S(1);
    Surface s = solid(n, n, hover ? kTabCloseHover : ground);
    Context cr = makeContext(s);
    if (hover)
        for (int x : {0, n - b})
            for (int y : {0, n - b})
                fillRect(cr.get(), ground, x, y, b, b);
    const Rgb ink = hover ? kGlyphWhite : cross;
    // A 7 x 7 cross, each bar three pixels across its diagonal (at 1x).
    const int lo = S(3), hi = S(10) - 1;
    for (int y = lo; y <= hi; ++y)
        for (int x = lo; x <= hi; ++x)
            if (std::abs(x - y) <= b || std::abs(x + y - (lo + hi)) <= b)
                fillPixel(cr.get(), ink, x, y);
    return s;
}

// 8 x 8 size grip: 2 x 2 dots on a 3 px grid filling the bottom-right triangle.
Surface grip(const Scale& S)
{
    Surface s = solid(S(8), S(8), kBackground);
    Context cr = makeContext(s);
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx)
            if (gx + gy >= 2)
                fillRect(cr.get(), kGripDot, S(3 * gx), S(3 * gy), S(2), S(2));
    return s;
}

// ---------------------------------------------------------------------------
// The mascot: a round-tipped yellow star with a face, riding a blue wave
// ("star" and "waves" of the product name).
// Drawn in a 128 x 128 design space and scaled; small sizes drop the fine
// details and use heavier lines so the figure still reads at 16 px.

struct Point {
    double x, y;
};

constexpr Point kStarCentre{64.0, 60.0};
constexpr double kStarOuter = 52.0;
constexpr double kStarInner = 28.0;

// Closed polygon path whose corners are rounded: each corner is cut at
// `cut` of its two edges and joined with a curve pulled toward the corner.
void roundedPolygon(cairo_t* cr, const std::vector<Point>& pts, const std::vector<double>& cut)
{
    const std::size_t n = pts.size();
    auto lerp = [](Point a, Point b, double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    cairo_new_path(cr);
    for (std::size_t i = 0; i < n; ++i) {
        const Point prev = pts[(i + n - 1) % n];
        const Point cur = pts[i];
        const Point next = pts[(i + 1) % n];
        const Point in = lerp(cur, prev, cut[i]);
        const Point out = lerp(cur, next, cut[i]);
        const Point c1 = lerp(in, cur, 0.6);
        const Point c2 = lerp(out, cur, 0.6);
        if (i == 0)
            cairo_move_to(cr, in.x, in.y);
        else
            cairo_line_to(cr, in.x, in.y);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, out.x, out.y);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr)
{
    std::vector<Point> pts;
    std::vector<double> cut;
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 == 0 ? kStarOuter : kStarInner;
        pts.push_back({kStarCentre.x + r * std::cos(angle), kStarCentre.y + r * std::sin(angle)});
        cut.push_back(i % 2 == 0 ? 0.34 : 0.22);
    }
    roundedPolygon(cr, pts, cut);
}

// How much of the mascot a size can carry.
struct Detail {
    bool fine;       // foam, shine, cheeks, eye glints
    double line;     // outline width in design units
    double eyeRx, eyeRy;
    double smileWidth;
};

Detail detailFor(int pixels)
{
    if (pixels < 32)
        return {false, 9.0, 6.0, 8.5, 6.0};
    if (pixels < 64)
        return {true, 6.0, 5.0, 7.0, 4.0};
    return {true, 4.5, 5.0, 7.0, 3.5};
}

void fillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    cairo_fill(cr);
}

// The sea: a thick wavy ribbon under the star, cresting at both of its
// sides and under its middle, with a line of foam along the top.
void wavePath(cairo_t* cr, double dy)
{
    cairo_new_path(cr);
    for (int x = 20; x <= 108; ++x) {
        const double y = 104 + dy - 8 * std::cos(2 * std::numbers::pi * (x - 22) / 42.0);
        if (x == 20)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

void drawWave(cairo_t* cr, const Detail& d)
{
    constexpr double thickness = 18;
    wavePath(cr, 0);
    setColour(cr, Rgb{16, 64, 140});
    cairo_set_line_width(cr, thickness + 2 * d.line);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, 86, 0, 122);
    cairo_pattern_add_color_stop_rgb(sea, 0, 44 / 255.0, 138 / 255.0, 230 / 255.0);
    cairo_pattern_add_color_stop_rgb(sea, 1, 22 / 255.0, 88 / 255.0, 184 / 255.0);
    cairo_set_source(cr, sea);
    cairo_set_line_width(cr, thickness);
    cairo_stroke(cr);
    cairo_pattern_destroy(sea);
    if (d.fine) {
        wavePath(cr, -thickness / 2 + d.line * 0.9);
        setColour(cr, Rgb{255, 255, 255}, 0.9);
        cairo_set_line_width(cr, d.line * 0.9);
        cairo_stroke(cr);
    }
}

void drawStar(cairo_t* cr, const Detail& d)
{
    starPath(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 10, 0, 108);
    cairo_pattern_add_color_stop_rgb(gold, 0, 255 / 255.0, 240 / 255.0, 130 / 255.0);
    cairo_pattern_add_color_stop_rgb(gold, 1, 255 / 255.0, 190 / 255.0, 40 / 255.0);
    cairo_set_source(cr, gold);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gold);
    setColour(cr, Rgb{204, 116, 18});
    cairo_set_line_width(cr, d.line);
    cairo_stroke(cr);
    if (!d.fine)
        return;
    // Shine on the upper arm.
    cairo_new_path(cr);
    cairo_move_to(cr, 58, 22);
    cairo_curve_to(cr, 55, 29, 52, 36, 48, 42);
    setColour(cr, Rgb{255, 255, 255}, 0.85);
    cairo_set_line_width(cr, 4.0);
    cairo_stroke(cr);
}

void drawFace(cairo_t* cr, const Detail& d)
{
    const Rgb ink{38, 52, 98};
    if (d.fine) {
        setColour(cr, Rgb{255, 128, 112}, 0.55);
        fillEllipse(cr, 44, 74, 6.5, 4.0);
        fillEllipse(cr, 84, 74, 6.5, 4.0);
    }
    for (double cx : {51.0, 77.0}) {
        setColour(cr, ink);
        fillEllipse(cr, cx, 62, d.eyeRx, d.eyeRy);
        if (d.fine) {
            setColour(cr, Rgb{255, 255, 255});
            fillEllipse(cr, cx + 1.6, 59, 2.0, 2.0);
        }
    }
    cairo_new_path(cr);
    cairo_arc(cr, 64, 70, d.fine ? 8.0 : 9.0, std::numbers::pi * 0.18, std::numbers::pi * 0.82);
    setColour(cr, ink);
    cairo_set_line_width(cr, d.smileWidth);
    cairo_stroke(cr);
}

void drawMascot(cairo_t* cr, int pixels)
{
    const Detail d = detailFor(pixels);
    cairo_save(cr);
    cairo_scale(cr, pixels / 128.0, pixels / 128.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    drawWave(cr, d);
    drawStar(cr, d);
    drawFace(cr, d);
    cairo_restore(cr);
}

Surface mascotOnBackground(int pixels)
{
    Surface s = solid(pixels, pixels, kBackground);
    Context cr = makeContext(s);
    drawMascot(cr.get(), pixels);
    return s;
}

Surface mascotTransparent(int pixels)
{
    Surface s = makeSurface(CAIRO_FORMAT_ARGB32, pixels, pixels);
    Context cr = makeContext(s);
    drawMascot(cr.get(), pixels);
    cairo_surface_flush(s.get());
    return s;
}

// The installer's first and last pages: the mascot on the window's sky blue,
// fading to white below, at the 164 x 314 the pages show.
Surface installerPicture()
{
    Surface s = makeGradient(164, 314, kBackground, Rgb{255, 255, 255});
    Context cr = makeContext(s);
    cairo_translate(cr.get(), 18, 40);
    drawMascot(cr.get(), 128);
    cairo_surface_flush(s.get());
    return s;
}

// ---------------------------------------------------------------------------

std::map<int, std::function<Surface(const Scale&)>> bitmapTable()
{
    return {
        {130, [](const Scale& S) { return captionButton(Glyph::Close, true, S); }},
        {131, [](const Scale& S) { return captionButton(Glyph::Close, false, S); }},
        {132, [](const Scale& S) { return captionButton(Glyph::Close, false, S); }},
        {133, [](const Scale& S) { return solid(S(16), S(16), kBackground); }},
        {134, [](const Scale& S) { return solid(S(1), S(19), kSeparator); }},
        {135, [](const Scale& S) { return captionButton(Glyph::Maximize, true, S); }},
        {136, [](const Scale& S) { return captionButton(Glyph::Maximize, false, S); }},
        {137, [](const Scale& S) { return captionButton(Glyph::Maximize, false, S); }},
        {138, [](const Scale& S) { return captionButton(Glyph::Minimize, true, S); }},
        {139, [](const Scale& S) { return captionButton(Glyph::Minimize, false, S); }},
        {140, [](const Scale& S) { return captionButton(Glyph::Minimize, false, S); }},
        {141, [](const Scale& S) { return tabButton(false, S); }},
        {142, [](const Scale& S) { return tabButton(true, S); }},
        {143, [](const Scale& S) { return tabClose(kTabCloseInactiveGround, kGlyphWhite, true, S); }},
        {144, [](const Scale& S) { return tabClose(kTabCloseInactiveGround, kTabCloseInactiveCross, false, S); }},
        {145, [](const Scale& S) { return tabClose(kTabActiveFill, kGlyphWhite, true, S); }},
        {146, [](const Scale& S) { return tabClose(kTabActiveFill, kTabCloseActiveCross, false, S); }},
        {147, [](const Scale& S) { return mascotOnBackground(S(64)); }},
        {148, [](const Scale& S) { return captionButton(Glyph::Restore, true, S); }},
        {149, [](const Scale& S) { return captionButton(Glyph::Restore, false, S); }},
        {150, [](const Scale& S) { return captionButton(Glyph::Restore, false, S); }},
        {151, [](const Scale& S) { return grip(S); }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argc > 0 ? argv[0] : "resgen");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        for (const Scale& scale : kScales)
            for (const auto& [id, draw] : bitmapTable())
                writeBmp(out / "bitmaps" / ("bmp" + std::to_string(id) + scale.suffix + ".bmp"), draw(scale));
        std::vector<Surface> one;
        one.push_back(mascotTransparent(128));
        writeIco(out / "zimbrel.ico", one);
        std::vector<Surface> windowsSizes;
        for (int n : {16, 20, 24, 32, 48, 64, 256})
            windowsSizes.push_back(mascotTransparent(n));
        writeIco(out / "windows" / "zimbrel.ico", windowsSizes);
        writeBmp(out / "windows" / "installer.bmp", installerPicture());
        for (int n : {16, 24, 32, 48, 64, 128, 256}) {
            const std::string dir = std::to_string(n) + "x" + std::to_string(n);
            writePng(out / "icons" / "hicolor" / dir / "apps" / "com.tolvo.Zimbrel.png", mascotTransparent(n));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
