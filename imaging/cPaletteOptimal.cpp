#include <algorithm>

#include "platform/Rounding.h"
#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

// The octree quantiser and the luminance sort.

namespace {

// Which half of each level's range a channel value falls in, for levels 1 to
// 8: bit L - 1 is set when the value lies above the middle of its range at
// level L. The range narrows by the value alone, so the walk of every value
// is the same whatever the other channels do, and it is worked out once.
struct OctreeSplits {
  uint32_t path[256];  // red's bits at 3 (L - 1), ready to be shifted for green and blue
  OctreeSplits() {
    for (int v = 0; v < 256; ++v) {
      int lo = 0, hi = 255;
      uint32_t bits = 0;
      for (int level = 0; level < 8; ++level) {
        const int mid = platform::RoundEven(lo / 2.0 + hi / 2.0);
        if (v > mid) {
          bits |= 1u << (3 * level);
          lo = mid;
        } else {
          hi = mid;
        }
      }
      path[v] = bits;
    }
  }
};

const OctreeSplits& Splits() {
  static const OctreeSplits splits;
  return splits;
}

}  // namespace

void cPalette::CreateOptimal(cDIB& oDIB32, int nColors, int nLevels) {
  if (oDIB32.BPP() != 32 || !oDIB32.hDIB()) return;
  // The lists exist for levels 1 to 8 and the palette has 256 slots.
  nLevels = std::clamp(nLevels, 1, 8);
  nColors = std::clamp(nColors, 1, 256);

  // Room for the nodes a palette of 256 colours mostly needs, so that the
  // pool seldom moves as it grows.
  m_nodes.reserve(1024);
  m_nodes.assign(51, OctreeNode{});
  std::fill(std::begin(m_reducible), std::end(m_reducible), 0);
  m_nodesInUse = 1;
  m_maxLevel = uint8_t(nLevels);
  m_freeHead = 0;
  m_leafCount = 0;
  std::fill(std::begin(m_topNode), std::end(m_topNode), 0);
  m_midNode.assign(size_t(1) << 15, 0);

  // Memory order: the bottom row first, each row from left to right.
  const uint8_t* bits = oDIB32.lpBits();
  const int stride = oDIB32.BytesPerScanline();
  const OctreeSplits& t = Splits();
  for (int i = 0; i < oDIB32.Height(); ++i) {
    const uint8_t* p = bits + size_t(i) * size_t(stride);
    for (int j = 0; j < oDIB32.Width(); ++j, p += 4) {
      // Nearly every colour finds its leaf by its path's first five levels;
      // a leaf that holds pixels already leaves the count of leaves as it is.
      const uint8_t R = p[2], G = p[1], B = p[0];
      const uint32_t full = t.path[R] | (t.path[G] << 1) | (t.path[B] << 2);
      if (const uint32_t mid = m_midNode[full & 0x7FFF]; mid != 0) {
        OctreeNode& leaf = m_nodes[mid & kMidIndex];
        if (leaf.IsLeaf && leaf.Count > 0) {
          leaf.Count += 1;
          leaf.SumR += R;
          leaf.SumG += G;
          leaf.SumB += B;
          continue;
        }
      }
      pvOctreeInsert(R, G, B);
      while (m_leafCount > nColors)
        if (!pvOctreeReduce()) break;
    }
  }

  Initialize(0);
  int slot = 0;
  for (size_t n = 1; n < m_nodes.size() && slot < 256; ++n) {
    const OctreeNode& node = m_nodes[n];
    if (!node.IsLeaf || node.Count <= 0) continue;
    const double c = double(node.Count);
    m_slots[size_t(slot)] = platform::RGBQUAD{uint8_t(platform::RoundEven(double(node.SumB) / c)),
                                              uint8_t(platform::RoundEven(double(node.SumG) / c)),
                                              uint8_t(platform::RoundEven(double(node.SumR) / c)), 0};
    ++slot;
  }
  m_entries = int16_t(nColors);
  pvBuildLogicalPalette();
}

void cPalette::pvOctreeInsert(uint8_t R, uint8_t G, uint8_t B) {
  // Child slot of level L: bits 3 (L - 1) to 3 (L - 1) + 2 of the path, red
  // adding 1, green 2 and blue 4 when above the middle.
  const OctreeSplits& t = Splits();
  const uint32_t full = t.path[R] | (t.path[G] << 1) | (t.path[B] << 2);
  uint32_t path = full;
  int n = 1, level = 1;
  auto collect = [&](OctreeNode& leaf) {
    if (leaf.Count == 0) ++m_leafCount;
    leaf.Count += 1;
    leaf.SumR += R;
    leaf.SumG += G;
    leaf.SumB += B;
  };
  // Nearly every walk passes through nodes of levels 1 to 5 (or 1 to 3) that
  // an earlier walk found, the inner ones already on their lists; it starts
  // at the deepest of them it knows, mostly a leaf.
  if (const uint32_t mid = m_midNode[full & 0x7FFF]; mid != 0) {
    const int known = int(mid & kMidIndex);
    OctreeNode& node = m_nodes[size_t(known)];
    if (node.IsLeaf) return collect(node);
    n = known;
    level = int(mid >> kMidLevelShift) + 1;
    path >>= 3 * (level - 1);
  } else if (const int known = m_topNode[full & 511]; known != 0) {
    OctreeNode& node = m_nodes[size_t(known)];
    if (node.IsLeaf) return collect(node);
    n = known;
    level = 4;
    path >>= 9;
  }
  // Walks down one level per step; the leaves sit at the deepest level.
  for (;; path >>= 3) {
    const int s = int(path & 7);
    int c = m_nodes[size_t(n)].Child[s];
    if (c == 0) {
      c = pvAllocNode();  // may move the pool
      m_nodes[size_t(n)].Child[s] = c;
      m_nodes[size_t(n)].Count += 1;
      OctreeNode& child = m_nodes[size_t(c)];
      child.IsLeaf = level == m_maxLevel;
      child.NextNode = 0;
      child.Count = 0;
      child.SumR = child.SumG = child.SumB = 0;
      child.Path = full & ((1u << (3 * level)) - 1);
    }
    if (level == 3) m_topNode[full & 511] = c;
    OctreeNode& child = m_nodes[size_t(c)];
    if (level <= 5 && (level == 5 || child.IsLeaf) && c <= int(kMidIndex))
      m_midNode[full & 0x7FFF] = uint16_t(c | (level << kMidLevelShift));
    if (child.IsLeaf) return collect(child);
    if (!child.InReducibleList) {
      child.NextNode = m_reducible[level];
      m_reducible[level] = c;
      child.InReducibleList = true;
    }
    n = c;
    ++level;
  }
}

bool cPalette::pvOctreeReduce() {
  int level = m_maxLevel;
  while (level >= 1 && m_reducible[level] == 0) --level;
  if (level < 1) return false;
  const int n = m_reducible[level];
  m_reducible[level] = m_nodes[size_t(n)].NextNode;
  // Merging a node of level 1 or 2 removes nodes of level 3 that walks
  // start at; one of level 3 merged stays where it is, as a leaf. Merging
  // one of level 1 to 4 makes it the leaf of every path through it.
  if (level <= 2) std::fill(std::begin(m_topNode), std::end(m_topNode), 0);
  if (level <= 4) {
    const uint32_t prefix = m_nodes[size_t(n)].Path, below = 3 * uint32_t(level);
    const uint16_t named = n <= int(kMidIndex) ? uint16_t(n | (level << kMidLevelShift)) : 0;
    for (uint32_t rest = 0; rest < (1u << (15 - below)); ++rest) m_midNode[size_t(prefix | (rest << below))] = named;
  }
  int64_t sumR = 0, sumG = 0, sumB = 0, count = 0;
  for (int s = 0; s < 8; ++s) {
    const int c = m_nodes[size_t(n)].Child[s];
    if (c == 0) continue;
    const OctreeNode& child = m_nodes[size_t(c)];
    sumR += child.SumR;
    sumG += child.SumG;
    sumB += child.SumB;
    count += child.Count;
    pvFreeNode(c);
    --m_leafCount;
    m_nodes[size_t(n)].Child[s] = 0;
  }
  OctreeNode& node = m_nodes[size_t(n)];
  node.Count = count;
  node.SumR = sumR;
  node.SumG = sumG;
  node.SumB = sumB;
  node.IsLeaf = true;
  ++m_leafCount;
  return true;
}

void cPalette::pvFreeNode(int c) {
  OctreeNode& node = m_nodes[size_t(c)];
  node.NextNode = m_freeHead;
  m_freeHead = c;
  node.IsLeaf = false;
  node.InReducibleList = false;
  --m_nodesInUse;
}

int cPalette::pvAllocNode() {
  ++m_nodesInUse;
  if (m_freeHead != 0) {
    const int c = m_freeHead;
    OctreeNode& node = m_nodes[size_t(c)];
    m_freeHead = node.NextNode;
    std::fill(std::begin(node.Child), std::end(node.Child), 0);
    return c;
  }
  // The pool holds nodes 1 to size - 1; it grows by a tenth at a time.
  if (int(m_nodes.size()) - 1 < m_nodesInUse) m_nodes.resize(size_t(platform::RoundEven(m_nodesInUse * 1.1)) + 1);
  return m_nodesInUse;
}

void cPalette::SortPalette() {
  if (!m_slots) return;
  const int n = UsedSlots();
  auto luma = [](const platform::RGBQUAD& q) { return (587 * q.rgbGreen + 299 * q.rgbRed + 114 * q.rgbBlue) / 1000; };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (luma(m_slots[size_t(i)]) < luma(m_slots[size_t(j)])) std::swap(m_slots[size_t(i)], m_slots[size_t(j)]);
}
