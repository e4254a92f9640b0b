#include "FailurePage.h"

#include <algorithm>
#include <iterator>

#include "host/Text.h"

namespace zhost {

namespace {

const char* Reason(LoadFailure why) {
  switch (why) {
    case LoadFailure::NoNetwork: return "没有网络连接。请检查网络；网络恢复后，本页会自动重试一次。";
    case LoadFailure::NotFound: return "找不到服务器。请检查网址是否正确，或稍后再试。";
    case LoadFailure::Refused: return "服务器拒绝了连接，它可能暂时没有运行。";
    case LoadFailure::TimedOut: return "服务器长时间没有响应，连接超时。";
    case LoadFailure::Untrusted: return "该网站的安全证书不受信任。为保护你的账号和信息，启动器不会打开这个页面。";
    case LoadFailure::BlockedPort: return "该网址的端口留给其他服务使用，网页不能通过它打开。";
    case LoadFailure::Other: break;
  }
  return "页面未能加载，请稍后重试。";
}

// Everything but the inline style is refused: no script, no frame, no
// request made by the page itself.
constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
    "<title>无法打开页面</title>\n<style>\n"
    "html, body { margin: 0; background: #f7fbfe; color: #1d3b53;"
    " font: 15px/1.7 \"WenQuanYi Micro Hei\", \"Noto Sans CJK SC\", sans-serif; }\n"
    "main { max-width: 600px; margin: 64px auto; padding: 28px 32px; background: #fff;"
    " border: 1px solid #d6e6f2; border-top: 6px solid #36befa; border-radius: 6px; }\n"
    "main.untrusted { border-top-color: #d83a2e; }\n"
    "h1 { font-size: 22px; margin: 0 0 12px; }\n"
    "p { margin: 0 0 10px; }\n"
    ".address { font-family: monospace; word-break: break-all; color: #4a6275; background: #f3f7fa;"
    " padding: 6px 10px; border-radius: 4px; }\n"
    "a.retry { display: inline-block; margin-top: 14px; padding: 8px 36px; background: #2175b4; color: #fff;"
    " text-decoration: none; border-radius: 4px; font-size: 16px; }\n"
    "</style>\n</head>\n<body>\n";

// Sorted, for the binary search.
constexpr int kBlockedPorts[] = {
    0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,   42,   43,   53,
    69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,  111,  113,  115,  117,  119,  123,  135,
    137,  139,  143,  161,  179,  389,  427,  465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,
    554,  556,  563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190, 5060,
    5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

}  // namespace

bool BlockedPort(int port) { return std::binary_search(std::begin(kBlockedPorts), std::end(kBlockedPorts), port); }

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string FailurePageHtml(const std::u16string& address, LoadFailure why) {
  std::string shown = HtmlEscape(Utf8(address));
  std::string html = kHead;
  html += why == LoadFailure::Untrusted ? "<main class=\"untrusted\">\n" : "<main>\n";
  html += "<h1>无法打开页面</h1>\n<p class=\"reason\">";
  html += Reason(why);
  html += "</p>\n<p>无法访问的地址：</p>\n<p class=\"address\">" + shown + "</p>\n";
  html += "<a class=\"retry\" id=\"retry\" href=\"" + shown + "\">重试</a>\n</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace zhost
