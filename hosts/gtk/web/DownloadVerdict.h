// Whether a finished download is known complete, from what the engine tells
// of it. Plain C++ (no GTK), so that it is tested on its own.
//
// The engine reports a body cut short of its Content-Length as failed, but
// a chunked body that ends without its last chunk as finished, and a body
// whose Content-Encoding does not decode as finished too, saved as it came
// (the network library passes such a body through undecoded). Only a body
// whose length the server announced, sent as it is stored, can be checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zhost {

enum class DownloadVerdict {
  Complete,    // every byte the server announced arrived
  Truncated,   // fewer (or more) bytes than announced
  NotDecoded,  // an encoded body saved as it came: it did not decode
  Unverified,  // nothing to check it against: no length, or an encoded body
};

struct DownloadFacts {
  bool fromPage = false;  // made by the page (blob:, data:), not sent by a server
  std::uint64_t received = 0;
  std::optional<std::uint64_t> announced;  // the Content-Length header
  bool encoded = false;                    // a Content-Encoding other than identity
};

DownloadVerdict JudgeDownload(const DownloadFacts& facts);

// `path` with " (n)" before its extension: "a/keep.bin" -> "a/keep (1).bin".
// A leading dot of a hidden name is not an extension.
std::string NumberedPath(const std::string& path, int n);

}  // namespace zhost
