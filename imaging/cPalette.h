// A colour palette of up to 256 RGBQUAD slots with a used-entry count, the
// predefined sets, nearest-colour look-up through a logical palette, the octree
// quantiser with the luminance sort, and JASC palette files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gdi.h"

class cDIB;

class cPalette {
 public:
  cPalette();
  ~cPalette();
  cPalette(const cPalette&) = delete;
  cPalette& operator=(const cPalette&) = delete;

  void Initialize(int16_t InitialEntries = 0);
  void BuildLogicalPalette();
  void Destroy();
  void ClosestColor(uint8_t r, uint8_t g, uint8_t B, uint8_t& cR, uint8_t& cG, uint8_t& cB) const;
  // Inline: dithering asks once per pixel.
  __attribute__((always_inline)) void ClosestIndex(uint8_t r, uint8_t g, uint8_t B, uint8_t& Index) const {
    Index = uint8_t(platform::GetNearestPaletteIndex(m_hPal.get(), uint32_t(r) * 65536u + uint32_t(g) * 256u + B));
  }
  bool IsGreyScale() const;

  void CreateGreyScale(int GreyColors);
  void CreateEGA();
  void CreateHalftone(int HalftoneColors);
  void CreateWebsafe();
  void CreateSpectrum();
  void CreateWindowXPBasic();
  void CreateOptimal(cDIB& oDIB32, int nColors, int nLevels);
  void SortPalette();
  bool LoadFromJASCFile(const std::string& sFilename);
  bool SaveToJASCFile(const std::string& sFilename);
  // The same reader over the text of a file; the text SaveToJASCFile writes.
  bool LoadFromJASCText(const std::string& sText);
  bool SaveToJASCText(std::string& sText) const;

  // Address of slot 0 (1024 bytes), or null while there are no slots.
  uint8_t* lpPalette() { return m_slots ? reinterpret_cast<uint8_t*>(m_slots.get()) : nullptr; }
  const uint8_t* lpPalette() const { return m_slots ? reinterpret_cast<const uint8_t*>(m_slots.get()) : nullptr; }
  const platform::LogicalPalette* hPal() const { return m_hPal.get(); }

  int16_t Entries() const { return m_entries; }
  void SetEntries(int16_t New_Entries) { m_entries = New_Entries; }

  uint8_t rgbR(uint8_t PalEntry) const;
  uint8_t rgbG(uint8_t PalEntry) const;
  uint8_t rgbB(uint8_t PalEntry) const;
  void rgbR(uint8_t PalEntry, uint8_t r);
  void rgbG(uint8_t PalEntry, uint8_t g);
  void rgbB(uint8_t PalEntry, uint8_t B);

  // Hue in degrees, saturation and value in percent; the outputs are left as
  // they were for a hue outside 0 to 360. Shared with the colour effects.
  static void pvHSVToRGB(int H, int S, int V, uint8_t& R, uint8_t& G, uint8_t& B);

  // The used count held within 0 to 256, for routines that walk the slots.
  int UsedSlots() const;

 private:
  void pvSetDarkSystemColors(int first);
  void pvSetLightSystemColors(int first);
  void pvBuildLogicalPalette();

  // The octree quantiser's working state, rebuilt by every CreateOptimal.
  struct OctreeNode {
    bool IsLeaf = false;
    bool InReducibleList = false;  // stays set after the node is reduced
    int64_t SumR = 0, SumG = 0, SumB = 0;
    int64_t Count = 0;  // pixels of a leaf, children made of an inner node
    int Child[8] = {};
    int NextNode = 0;  // reducible or free list
    uint32_t Path = 0;  // the slots of the levels above and its own, as in a path
  };
  // Inserts a colour below the root (node 1, level 1); the halves each channel
  // falls in follow from its value alone.
  void pvOctreeInsert(uint8_t R, uint8_t G, uint8_t B);
  bool pvOctreeReduce();
  int pvAllocNode();
  void pvFreeNode(int c);

  std::vector<OctreeNode> m_nodes;  // index 0 unused; node 1 is the root
  int m_nodesInUse = 0;
  uint8_t m_maxLevel = 0;
  int m_freeHead = 0;
  int m_leafCount = 0;
  int m_reducible[9] = {};  // heads of the lists of levels 1 to 8
  // The node of level 3 by the slots of levels 1 to 3 (the low nine bits of
  // a path), 0 where no walk has reached one since the last merge of a node
  // of level 1 or 2.
  int m_topNode[512] = {};
  // By the slots of levels 1 to 5 (the low 15 bits of a path): 0, or the
  // node of level 5 or a leaf above it that the walks of that path reach,
  // with its level in the high 3 bits. A merge of a node of level 1 to 4
  // names the node for every path through it, so none names a freed node.
  // Nodes past kMidIndex are not named (walks find them from the root);
  // two bytes each keep the table small enough to come from memory the
  // process already has.
  static constexpr uint32_t kMidIndex = 0x1FFF;
  static constexpr int kMidLevelShift = 13;
  std::vector<uint16_t> m_midNode;

  std::unique_ptr<platform::RGBQUAD[]> m_slots;  // 256 when present
  int16_t m_entries = 0;
  std::unique_ptr<platform::LogicalPalette> m_hPal;
};
