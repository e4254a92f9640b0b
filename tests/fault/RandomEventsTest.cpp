// A long random sequence of events against the real dialog: input, time,
// window changes, the tray, page calls, automation calls, documents, tab
// commands and the cache. Seeded: ZIMBREL_FAULT_SEED picks the seed,
// ZIMBREL_FAULT_EVENTS the length, ZIMBREL_FAULT_TRACE=1 prints every event.
#include <cstdlib>
#include <deque>
#include <iostream>
#include <sstream>

#include "CrashNote.h"
#include "DialogFixture.h"
#include "RandomEvents.h"

namespace {

constexpr std::uint64_t kDefaultSeed = 0x5EED2024;
constexpr std::uint64_t kDefaultEvents = 100000;
constexpr size_t kRecentShown = 25;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == 0) return fallback;
  return std::strtoull(text, nullptr, 0);
}

class RandomEventsTest : public HeadlessTest {};

TEST_F(RandomEventsTest, TheDialogHoldsTogetherThroughRandomEvents) {
  const std::uint64_t seed = EnvNumber("ZIMBREL_FAULT_SEED", kDefaultSeed);
  const std::uint64_t events = EnvNumber("ZIMBREL_FAULT_EVENTS", kDefaultEvents);
  const bool trace = EnvNumber("ZIMBREL_FAULT_TRACE", 0) != 0;
  std::cout << "seed " << seed << ", " << events << " events" << std::endl;

  fault::RandomSession session(host, seed);
  std::deque<std::string> recent;
  for (std::uint64_t i = 0; i < events; ++i) {
    std::ostringstream note;
    note << "seed " << seed << ", event " << i << " (replay: ZIMBREL_FAULT_SEED=" << seed
         << " ZIMBREL_FAULT_EVENTS=" << i + 1 << " ZIMBREL_FAULT_TRACE=1)";
    fault::SetCrashNote(note.str());
    std::string event = session.Step();
    if (trace) std::cout << i << ": " << event << std::endl;
    recent.push_back(std::to_string(i) + ": " + event);
    if (recent.size() > kRecentShown) recent.pop_front();
    std::string fault = session.Check();
    if (!fault.empty()) {
      std::ostringstream last;
      for (const std::string& r : recent) last << "  " << r << "\n";
      FAIL() << fault << "\n" << note.str() << "\nlast events:\n" << last.str();
    }
  }
  fault::ClearCrashNote();

  const fault::SessionStats& s = session.Stats();
  std::cout << s.dialogsClosed << " dialogs closed, " << s.tabsOpenedByPages << " tabs opened by pages, "
            << s.closePresses << " tabs closed by presses, " << s.cacheClears << " cache clears, "
            << s.untrustedCalls << " untrusted page calls, at most " << s.mostTabs << " tabs" << std::endl;
  // The default run must reach what the events are for, or it proves little.
  if (seed == kDefaultSeed && events >= kDefaultEvents) {
    EXPECT_GT(s.dialogsClosed, 0);
    EXPECT_GT(s.tabsOpenedByPages, 100);
    EXPECT_GT(s.closePresses, 100);
    EXPECT_GT(s.cacheClears, 0);
    EXPECT_GT(s.untrustedCalls, 100);
    EXPECT_EQ(s.mostTabs, static_cast<size_t>(TAB_ID_COUNT));
  }
}

}  // namespace
