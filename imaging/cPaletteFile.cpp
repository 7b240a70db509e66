#include <string_view>
#include <vector>

#include "platform/Rounding.h"
#include "imaging/cPalette.h"
#include "platform/FileIO.h"
#include "platform/NumericText.h"

// JASC palette files: "JASC-PAL", "0100", the colour count, then one
// "red green blue" line per colour, lines separated by CR LF.

using namespace platform;

namespace {

constexpr std::string_view kMagic = "JASC-PAL";
constexpr std::string_view kVersion = "0100";
constexpr std::string_view kLineBreak = "\r\n";
constexpr int kMaxColours = 256;
// A palette of 256 colours takes under 3.5 KB; anything far larger is not a
// palette, and refusing it keeps a hostile file from costing time and memory.
constexpr int64_t kMaxFileBytes = int64_t(64) << 10;

// A number in the usual text form (the one rule for numbers in text), rounded
// halves to even; the result must lie within lo..hi.
bool ParseNumber(std::string_view s, int lo, int hi, int& out) {
  double value = 0;
  if (!platform::ParseNumber(s, value)) return false;
  if (value < lo - 1.0 || value > hi + 1.0) return false;
  const int n = platform::RoundEven(value);
  if (n < lo || n > hi) return false;
  out = n;
  return true;
}

// Hands out the lines one by one, split at every CR LF; a lone CR or LF
// stays inside its line. The text after the last CR LF is the last line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_rest(text) {}
  bool Next(std::string_view& line) {
    if (m_done) return false;
    const size_t at = m_rest.find(kLineBreak);
    if (at == std::string_view::npos) {
      line = m_rest;
      m_done = true;
    } else {
      line = m_rest.substr(0, at);
      m_rest.remove_prefix(at + kLineBreak.size());
    }
    return true;
  }

 private:
  std::string_view m_rest;
  bool m_done = false;
};

}  // namespace

bool cPalette::LoadFromJASCText(const std::string& sText) {
  if (int64_t(sText.size()) > kMaxFileBytes) return false;
  LineReader lines(sText);
  std::string_view magic, version, count;
  if (!lines.Next(magic) || !lines.Next(version) || !lines.Next(count)) return false;
  if (magic != kMagic || version != kVersion) return false;
  int declared = 0;
  // A count beyond the 256 slots can never be met, so it fails before the palette changes.
  if (!ParseNumber(count, 0, kMaxColours, declared)) return false;
  Initialize(int16_t(declared));

  int accepted = 0;
  std::string_view line;
  while (lines.Next(line)) {
    // Exactly three fields between single blanks make a colour; anything else is skipped.
    std::string_view fields[3];
    size_t nFields = 0, start = 0;
    for (size_t k = 0; k <= line.size() && nFields <= 3; ++k) {
      if (k == line.size() || line[k] == ' ') {
        if (nFields < 3) fields[nFields] = line.substr(start, k - start);
        ++nFields;
        start = k + 1;
      }
    }
    if (nFields != 3) continue;
    if (accepted == kMaxColours) return false;  // a 257th colour has no slot
    int r = 0, g = 0, b = 0;
    if (!ParseNumber(fields[0], 0, 255, r) || !ParseNumber(fields[1], 0, 255, g) ||
        !ParseNumber(fields[2], 0, 255, b))
      return false;
    m_slots[size_t(accepted)] = RGBQUAD{uint8_t(b), uint8_t(g), uint8_t(r), 0};
    ++accepted;
  }
  return accepted == declared;
}

bool cPalette::LoadFromJASCFile(const std::string& sFilename) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(sFilename, bytes, kMaxFileBytes)) return false;
  return LoadFromJASCText(std::string(bytes.begin(), bytes.end()));
}

bool cPalette::SaveToJASCText(std::string& sText) const {
  // Only a count the slots can back is written; anything else would read past slot 255.
  if (m_entries < 0 || m_entries > kMaxColours || (m_entries > 0 && !m_slots)) return false;
  sText.assign(kMagic);
  sText += kLineBreak;
  sText += kVersion;
  sText += kLineBreak;
  sText += std::to_string(m_entries);
  for (int i = 0; i < m_entries; ++i) {
    const RGBQUAD& q = m_slots[size_t(i)];
    sText += kLineBreak;
    sText += std::to_string(q.rgbRed);
    sText += ' ';
    sText += std::to_string(q.rgbGreen);
    sText += ' ';
    sText += std::to_string(q.rgbBlue);
  }
  return true;
}

bool cPalette::SaveToJASCFile(const std::string& sFilename) {
  std::string text;
  if (!SaveToJASCText(text)) return false;
  return WriteFileAtomic(sFilename, std::vector<uint8_t>(text.begin(), text.end()));
}
