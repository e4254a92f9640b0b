/*
 * Reads one bridge message in a single pass, with no JSON tree built. DecodePageMessage drives a
 * Reader whose cursor, m_at, moves forward as each call takes a piece, and fills a PageMessage
 * member by member. The first piece that does not fit ends the decoding with nothing, and the
 * half-filled message is dropped, so a caller gets a complete message or none.
 */
#include "PageMessage.h"

#include <cmath>
#include <cstdlib>

#include "host/Text.h"

namespace zhost {

namespace {

// A strict reader of the few JSON forms the bridge script writes.
class Reader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit Reader(std::string_view text) : m_text(text) {}

  bool AtEnd() {
    SkipSpace();
    return m_at == m_text.size();
  }
  bool Take(char c) {
    SkipSpace();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  bool Peek(char c) {
    SkipSpace();
    return m_at < m_text.size() && m_text[m_at] == c;
  }

  // Reads a quoted string and undoes its escapes. After a failure the cursor stays where reading
  // stopped, so the caller has to give up rather than try another form.
  std::optional<std::u16string> String() {
    if (!Take('"')) return std::nullopt;
    std::u16string out;
    while (m_at < m_text.size()) {
      auto c = static_cast<unsigned char>(m_text[m_at++]);
      if (c == '"') return out;
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (m_at >= m_text.size()) return std::nullopt;
        char e = m_text[m_at++];
        switch (e) {
          case '"': out.push_back(u'"'); break;
          case '\\': out.push_back(u'\\'); break;
          case '/': out.push_back(u'/'); break;
          case 'b': out.push_back(u'\b'); break;
          case 'f': out.push_back(u'\f'); break;
          case 'n': out.push_back(u'\n'); break;
          case 'r': out.push_back(u'\r'); break;
          case 't': out.push_back(u'\t'); break;
          case 'u': {
            if (m_text.size() - m_at < 4) return std::nullopt;
            unsigned v = 0;
            for (int i = 0; i < 4; ++i) {
              char h = m_text[m_at++];
              int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
              if (d < 0) return std::nullopt;
              v = v * 16 + static_cast<unsigned>(d);
            }
            out.push_back(static_cast<char16_t>(v));  // UTF-16 units, surrogates as they come
            break;
          }
          default: return std::nullopt;
        }
        continue;
      }
      // Plain characters up to the next quote, backslash or control character;
      // bytes that are not UTF-8 read as U+FFFD, as everywhere in the host.
      size_t run = m_at - 1;
      // The run starts one back because c is already taken, and the character that ends it is left
      // for the outer loop. Runs break only at ASCII bytes, so a multibyte UTF-8 sequence reaches
      // Utf16 in one piece.
      while (m_at < m_text.size() && m_text[m_at] != '"' && m_text[m_at] != '\\' &&
             static_cast<unsigned char>(m_text[m_at]) >= 0x20)
        ++m_at;
      out += Utf16(m_text.substr(run, m_at - run));
    }
    return std::nullopt;
  }

  // Gathers whatever characters a number may hold and lets strtod judge their order: for "1-2" it
  // stops after the 1, short of the end, and the text is refused. A value too large for a double,
  // such as 1e999, comes back infinite and is refused too.
  std::optional<double> Number() {
    SkipSpace();
    size_t start = m_at;
    if (m_at < m_text.size() && m_text[m_at] == '-') ++m_at;
    while (m_at < m_text.size() && ((m_text[m_at] >= '0' && m_text[m_at] <= '9') || m_text[m_at] == '.' ||
                                    m_text[m_at] == 'e' || m_text[m_at] == 'E' || m_text[m_at] == '+' ||
                                    m_text[m_at] == '-'))
      ++m_at;
    if (m_at == start || m_at - start > 64) return std::nullopt;
    // strtod needs a terminating zero, which a view does not promise.
    std::string digits(m_text.substr(start, m_at - start));
    char* end = nullptr;
    double v = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  }

  // Does not look at what follows the word: in "trueish" the rest is left over, and the caller
  // fails on it when it wants a comma or a bracket.
  bool Word(std::string_view word) {
    SkipSpace();
    if (m_text.substr(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  // A primitive: string, number, true, false or null.
  std::optional<PageValue> Primitive() {
    PageValue v;
    if (Peek('"')) {
      auto s = String();
      if (!s) return std::nullopt;
      v.kind = PageValue::Kind::String;
      v.text = std::move(*s);
    } else if (Word("true")) {
      v.kind = PageValue::Kind::Boolean;
      v.boolean = true;
    } else if (Word("false")) {
      v.kind = PageValue::Kind::Boolean;
    } else if (Word("null")) {
      v.kind = PageValue::Kind::Null;
    } else {
      // An object or array also ends up here and fails, since no number starts with its bracket:
      // values do not nest.
      auto n = Number();
      if (!n) return std::nullopt;
      v.kind = PageValue::Kind::Number;
      v.number = *n;
    }
    return v;
  }

 private:
  void SkipSpace() {
    while (m_at < m_text.size() &&
           (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
      ++m_at;
  }
  std::string_view m_text;
  size_t m_at = 0;
};

// Checked before each argument is read, so a 65th one refuses the whole message.
constexpr size_t kMaxArgs = 64;

}  // namespace

std::optional<PageMessage> DecodePageMessage(std::string_view json) {
  Reader r(json);
  PageMessage m;
  // One flag for each member, in the slot order below. Members may come in any order, but an
  // unknown or repeated one is refused.
  bool seen[5] = {};
  if (!r.Take('{')) return std::nullopt;
  if (!r.Take('}')) {
    // After a comma another key must follow, so a trailing comma fails in String.
    do {
      auto key = r.String();
      if (!key || !r.Take(':')) return std::nullopt;
      int slot = *key == u"frame" ? 0 : *key == u"top" ? 1 : *key == u"object" ? 2 : *key == u"method" ? 3
                 : *key == u"args" ? 4 : -1;
      if (slot < 0 || seen[slot]) return std::nullopt;
      seen[slot] = true;
      if (slot == 0 || slot == 3) {
        auto s = r.String();
        if (!s) return std::nullopt;
        (slot == 0 ? m.frame : m.method) = std::move(*s);
      } else if (slot == 1) {
        auto v = r.Primitive();
        if (!v || v->kind != PageValue::Kind::Boolean) return std::nullopt;
        m.top = v->boolean;
      } else if (slot == 2) {
        auto n = r.Number();
        // The range is checked before the cast, because converting a double that does not fit an
        // unsigned is undefined. 2.5 fails the floor test.
        if (!n || *n < 1 || *n > 1e6 || std::floor(*n) != *n) return std::nullopt;
        m.object = static_cast<unsigned>(*n);
      } else {
        if (!r.Take('[')) return std::nullopt;
        if (!r.Take(']')) {
          do {
            if (m.args.size() == kMaxArgs) return std::nullopt;
            auto v = r.Primitive();
            if (!v) return std::nullopt;
            m.args.push_back(std::move(*v));
          } while (r.Take(','));
          if (!r.Take(']')) return std::nullopt;
        }
      }
    } while (r.Take(','));
    if (!r.Take('}')) return std::nullopt;
  }
  if (!r.AtEnd()) return std::nullopt;
  // This is also where an empty object fails: its braces are fine, but no member was seen.
  for (bool s : seen)
    if (!s) return std::nullopt;
  return m;
}

}  // namespace zhost
