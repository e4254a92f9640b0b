#include "DownloadVerdict.h"

namespace zhost {

DownloadVerdict JudgeDownload(const DownloadFacts& facts) {
  if (facts.fromPage) return DownloadVerdict::Complete;  // no network between page and file
  if (facts.encoded) {
    // Decoded, the body is almost never exactly as long as it was sent; the
    // network library passes a body that fails to decode through as it came.
    if (facts.announced && facts.received == *facts.announced) return DownloadVerdict::NotDecoded;
    return DownloadVerdict::Unverified;
  }
  if (!facts.announced) return DownloadVerdict::Unverified;
  return facts.received == *facts.announced ? DownloadVerdict::Complete : DownloadVerdict::Truncated;
}

std::string NumberedPath(const std::string& path, int n) {
  size_t slash = path.rfind('/');
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name) dot = path.size();
  return path.substr(0, dot) + " (" + std::to_string(n) + ")" + path.substr(dot);
}

}  // namespace zhost
