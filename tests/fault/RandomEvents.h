// A seeded stream of random user, host and page events against the main
// dialog on the headless host, and what must hold after each of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DialogCensus.h"
#include "HeadlessDriver.h"
#include "app/ZimbrelDlg.h"

namespace fault {

struct SessionStats {
  int dialogsClosed = 0;
  int tabsOpenedByPages = 0;  // through page calls or direct automation calls
  int closePresses = 0;       // tabs closed by a press on their close button
  int cacheClears = 0;
  int untrustedCalls = 0;
  size_t mostTabs = 0;
};

class RandomSession {
 public:
  RandomSession(zhost::HeadlessDriver& host, std::uint64_t seed);
  ~RandomSession();
  RandomSession(const RandomSession&) = delete;
  RandomSession& operator=(const RandomSession&) = delete;

  // Performs one random event and says what it was.
  std::string Step();
  // The first thing the last event broke, or "". A confirmed close is not a
  // fault: the dialog is taken down as its modal loop would, checked for
  // leftovers, and a fresh one takes its place.
  std::string Check();
  const SessionStats& Stats() const { return m_stats; }

 private:
  using Event = void (RandomSession::*)(std::ostream&);
  struct Weighted {
    int weight;
    Event run;
  };

  void NewDialog();
  std::string RetireDialog();
  void ArmAnswers();

  // The events.
  void MouseMove(std::ostream& out);
  void MouseDown(std::ostream& out);
  void MouseUp(std::ostream& out);
  void Click(std::ostream& out);
  void Key(std::ostream& out);
  void FocusPage(std::ostream& out);
  void Advance(std::ostream& out);
  void MoveWindow(std::ostream& out);
  void CaptionCommand(std::ostream& out);
  void SurfaceChanged(std::ostream& out);
  void ScreenChange(std::ostream& out);
  void CloseRequest(std::ostream& out);
  void Tray(std::ostream& out);
  void Invoke(std::ostream& out);
  void PageCall(std::ostream& out);
  void CompleteDocument(std::ostream& out);
  void PageFunctions(std::ostream& out);
  void TabCommand(std::ostream& out);
  void CloseTab(std::ostream& out);
  void OpenLink(std::ostream& out);
  void Paint(std::ostream& out);
  void FillCache(std::ostream& out);

  // Random pieces.
  unsigned Pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }
  bool Chance(unsigned percent) { return Pick(100) < percent; }
  CRect WindowRect() const;
  std::vector<CRect> Targets() const;
  CPoint Point();
  std::u16string Address();
  std::u16string Title();
  HWND Browser();
  zhost::PageValue Value();

  // Oracles.
  bool Trusted(const std::u16string& url) const;
  struct TabsSeen {
    std::vector<std::pair<int, size_t>> tabs;  // id and navigations so far
    int active = 0;
    bool operator==(const TabsSeen&) const = default;
  };
  TabsSeen SeeTabs() const;
  void CheckNewTabsAreWebAddresses(const TabsSeen& before, const char* by);
  std::string CheckCache();

  zhost::HeadlessDriver& m_host;
  std::mt19937_64 m_rng;
  std::vector<Weighted> m_events;
  int m_totalWeight = 0;
  std::unique_ptr<CZimbrelDlg> m_dlg;
  TabCost m_cost;
  Census m_beforeDialog;
  Census m_dialogOwn;
  std::vector<std::u16string> m_trustedOrigins;
  std::vector<HWND> m_goneBrowsers;
  size_t m_boxesSeen = 0, m_menusSeen = 0;
  bool m_boxAnswerQueued = false, m_menuAnswerQueued = false;
  std::string m_fault;  // set by an event whose own oracle failed
  std::filesystem::path m_scratch, m_cache, m_victim;
  int m_cacheSerial = 0;
  SessionStats m_stats;
};

}  // namespace fault
