#include "platform/PathCompact.h"

#include <QFontMetrics>
#include <QString>
#include <vector>

namespace platform {

namespace {

// The largest n in [0, count] for which fits(n) holds, given that fits is
// true up to some n and false after it (-1 when fits(0) is false already).
template <class F>
int LargestFitting(int count, F fits) {
  if (!fits(0)) return -1;
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Cut positions of the text that do not split a surrogate pair.
std::vector<int> CharBoundaries(const QString& s) {
  std::vector<int> cuts{0};
  for (int i = 0; i < s.size(); ++i)
    if (!(s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())) cuts.push_back(i + 1);
  return cuts;
}

}  // namespace

std::string PathCompactPath(const std::string& path, int width, const QFont& font) {
  const QString full = QString::fromUtf8(path.data(), qsizetype(path.size()));
  if (full.isEmpty()) return std::string();
  const QFontMetrics fm(font);
  auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width; };
  if (width > 0 && fits(full)) return path;
  if (width <= 0) return std::string();

  const QString ellipsis = QStringLiteral("...");
  // The last component is the last non-empty one; a trailing "/" stays with it.
  int end = int(full.size());
  while (end > 0 && full[end - 1] == u'/') --end;
  const int cut = end > 0 ? int(full.lastIndexOf(u'/', end - 1)) : -1;
  const QString file = full.mid(cut + 1);
  if (cut > 0) {
    // Heads end just after a "/" before the last component; the longer the
    // head, the wider, so the longest that fits is found by halving.
    std::vector<int> heads;
    for (int i = 0; i < cut; ++i)
      if (full[i] == u'/') heads.push_back(i + 1);
    const QString tail = ellipsis + u'/' + file;
    const int best = LargestFitting(int(heads.size()), [&](int n) {
      return n == 0 ? fits(tail) : fits(full.left(heads[size_t(n - 1)]) + tail);
    });
    if (best > 0) return (full.left(heads[size_t(best - 1)]) + tail).toStdString();
    if (best == 0) return tail.toStdString();
  }
  // The last component alone does not fit: keep as much of its start as fits.
  const std::vector<int> cuts = CharBoundaries(file);
  const int n = LargestFitting(int(cuts.size()) - 1, [&](int k) { return fits(file.left(cuts[size_t(k)]) + ellipsis); });
  if (n < 0) return std::string();
  return (file.left(cuts[size_t(n)]) + ellipsis).toStdString();
}

}  // namespace platform
