// The text of the GTK host's page about a failed load: the address is outside
// input and must stay text; the page runs no script; each reason reads as its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FailurePage.h"

namespace {

using zhost::BlockedPort;
using zhost::FailurePageHtml;
using zhost::HtmlEscape;
using zhost::LoadFailure;

// The search resumes one character after the last hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The second case holds the order of the replacements: "&amp;" must become "&amp;amp;", while the
// "&lt;" written for "<" must not have its own ampersand escaped again. Characters outside ASCII
// pass through unchanged.
TEST(FailurePageTest, HtmlEscapeWritesEveryMarkupCharacterAsAReference) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain/ascii?q=1", "plain/ascii?q=1"},
      {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {"\"double\" 'single'", "&quot;double&quot; &#39;single&#39;"},
      {"中文地址", "中文地址"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
}

TEST(FailurePageTest, AnAddressWithMarkupStaysTextInTheTextAndTheLink) {
  std::u16string address = u"http://h/\"><script>alert(1)</script><a href='javascript:x'>&";
  std::string html = FailurePageHtml(address, LoadFailure::Refused);
  std::string escaped =
      "http://h/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;a href=&#39;javascript:x&#39;&gt;&amp;";
  // An exact count catches a third copy as well as a missing one, and a copy left unescaped would
  // not match at all.
  EXPECT_EQ(Count(html, escaped), 2u) << "once as text, once as the retry link";
  EXPECT_EQ(Count(html, "<script"), 0u);
  EXPECT_EQ(Count(html, "<a "), 1u) << "the retry link only";
  // The href stands in double quotes, so it is the escaping of the address's own quote that keeps
  // it from closing the attribute early.
  EXPECT_NE(html.find("<a class=\"retry\" id=\"retry\" href=\"" + escaped + "\">重试</a>"), std::string::npos);
}

TEST(FailurePageTest, ThePageForbidsEveryScriptAndRequestOfItsOwn) {
  std::string html = FailurePageHtml(u"https://127.0.0.1/", LoadFailure::Other);
  // The whole tag is compared, so any change to the policy's wording must be made here too. Inline
  // styles are the one thing it allows.
  EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "style-src 'unsafe-inline'\">"),
            std::string::npos);
  EXPECT_EQ(Count(html, "<script"), 0u);
  // The policy's own "default-src 'none'" does not count here, because a space and not "=" follows
  // "src".
  EXPECT_EQ(Count(html, "src="), 0u);
}

TEST(FailurePageTest, EachReasonHasItsOwnWordsAndOnlyTheCertificateLooksLikeAWarning) {
  struct Case {
    LoadFailure why;
    const char* words;
  } cases[] = {
      {LoadFailure::NoNetwork, "没有网络连接"},   {LoadFailure::NotFound, "找不到服务器"},
      {LoadFailure::Refused, "拒绝了连接"},       {LoadFailure::TimedOut, "连接超时"},
      {LoadFailure::Untrusted, "安全证书不受信任"}, {LoadFailure::BlockedPort, "端口"},
      {LoadFailure::Other, "页面未能加载"},
  };
  // The address is the same for each reason, so two pages can differ only through the reason.
  // Pages with equal text would collapse into one entry and leave the set smaller than the table.
  std::set<std::string> pages;
  for (const Case& c : cases) {
    std::string html = FailurePageHtml(u"http://example.test/游戏?id=1", c.why);
    pages.insert(html);
    EXPECT_NE(html.find(c.words), std::string::npos) << c.words;
    EXPECT_NE(html.find("http://example.test/游戏?id=1"), std::string::npos) << c.words;
    // Comparing two truths checks both directions: the certificate page must have the class, and
    // the other six must not.
    EXPECT_EQ(html.find("<main class=\"untrusted\">") != std::string::npos, c.why == LoadFailure::Untrusted)
        << c.words;
  }
  EXPECT_EQ(pages.size(), std::size(cases));
}

TEST(FailurePageTest, ThePortsBrowsersRefuseAreBlockedAndWebPortsAreNot) {
  for (int port : {1, 9, 21, 25, 6000, 6697, 10080}) EXPECT_TRUE(BlockedPort(port)) << port;
  // 6698 and 10081 lie just past the blocked 6697 and 10080, so a check by too wide a range fails
  // here. -1 is no port number and must still be answered with false.
  for (int port : {80, 443, 8080, 8723, 8765, 6698, 10081, 65535, -1}) EXPECT_FALSE(BlockedPort(port)) << port;
}

}  // namespace
