// The open document: one icon or cursor resource holding one or more formats,
// each a colour bitmap and a 1-bit mask (bit 1 = transparent) with the
// directory entry of the file format, kept sorted by format key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/cDIB.h"

enum eResourceType : int { rtIcon = 1, rtCursor = 2 };

// The 16-byte directory record of an icon or cursor file. A cursor keeps its
// hot spot in the two fields an icon uses for planes and bit count.
struct IconDirEntry {
  uint8_t bWidth = 0;
  uint8_t bHeight = 0;
  uint8_t bColorCount = 0;
  uint8_t bReserved = 0;
  uint16_t wPlanes = 0;    // hot spot X for a cursor
  uint16_t wBitCount = 0;  // hot spot Y for a cursor
  uint32_t dwBytesInRes = 0;
  uint32_t dwImageOffset = 0;
};

// The 6-byte file header. A file is read only with type 1 or 2; the
// reserved field is written as 0 whatever a file held there.
struct IconHeader {
  uint16_t idReserved = 0;
  uint16_t idType = rtIcon;
  uint16_t idCount = 0;
};

class cIcon {
 public:
  cIcon() = default;
  ~cIcon() = default;
  cIcon(const cIcon&) = delete;
  cIcon& operator=(const cIcon&) = delete;
  // A document built aside takes the place of another whole, so an import
  // replaces the open document only once every format is made.
  cIcon(cIcon&&) noexcept = default;
  cIcon& operator=(cIcon&&) noexcept = default;

  void Destroy() { pvClear(); }
  bool LoadFromFile(const std::string& Filename, bool SortByFormat = true);
  bool SaveToFile(const std::string& Filename);
  // The same reader over the bytes of a file, with the same result and failed-load state.
  bool LoadFromMemory(const uint8_t* Data, size_t Length, bool SortByFormat = true);
  // The bytes SaveToFile writes; false when the document is not loaded or too large for the format.
  bool SaveToMemory(std::vector<uint8_t>& Out) const;
  int16_t AddFormat(int16_t NewWidth, int16_t NewHeight, int NewBPP, bool SortByFormat = true);
  bool RemoveFormat(int16_t nIcon);
  bool DrawIconFit(int16_t nIcon, platform::Dc* hdc, int X = 0, int Y = 0, bool Fit = false, int WidthFit = 0,
                   int HeightFit = 0) const;
  bool DrawIconStretch(int16_t nIcon, platform::Dc* hdc, int X, int Y, float& ScaleFactor) const;
  // Ascending format keys; formats with equal keys (only a malformed file
  // holds them) keep their order, which after a load is the directory's.
  void SortByFormat() { pvSortFormats(); }
  int16_t GetFormatIndex(int16_t Width, int16_t Height, int BPP) const;
  // After format nIcon's bitmaps were given a new size in place (a rotation):
  // its key and directory entry follow them and the formats are sorted
  // again. Returns the format's new index; -1, changing nothing, for an index
  // outside the list or when another format already has the new key.
  int16_t UpdateFormatSize(int16_t nIcon);

  cDIB& oXORDIB(int nIcon) const { return *m_formats[size_t(nIcon)].xorDIB; }
  cDIB& oANDDIB(int nIcon) const { return *m_formats[size_t(nIcon)].andDIB; }

  int ResourceType() const { return m_header.idType; }
  void SetResourceType(int ID) { m_header.idType = uint16_t(ID); }
  int16_t Count() const { return m_loaded ? int16_t(m_header.idCount) : 0; }
  int16_t Width(int nIcon) const { return m_loaded ? int16_t(oXORDIB(nIcon).Width()) : 0; }
  int16_t Height(int nIcon) const { return m_loaded ? int16_t(oXORDIB(nIcon).Height()) : 0; }
  int BPP(int nIcon) const { return m_loaded ? oXORDIB(nIcon).BPP() : 0; }
  int ImageSize(int nIcon) const { return m_loaded ? int(m_formats[size_t(nIcon)].dir.dwBytesInRes) : 0; }
  int ImagesSize() const;
  int16_t HotSpotX(int nIcon) const { return m_loaded ? int16_t(m_formats[size_t(nIcon)].dir.wPlanes) : 0; }
  void SetHotSpotX(int nIcon, int16_t New_HotSpotX) {
    if (m_loaded) m_formats[size_t(nIcon)].dir.wPlanes = uint16_t(New_HotSpotX);
  }
  int16_t HotSpotY(int nIcon) const { return m_loaded ? int16_t(m_formats[size_t(nIcon)].dir.wBitCount) : 0; }
  void SetHotSpotY(int nIcon, int16_t New_HotSpotY) {
    if (m_loaded) m_formats[size_t(nIcon)].dir.wBitCount = uint16_t(New_HotSpotY);
  }

  // The directory entry and key of a format, for the file reader and writer.
  const IconDirEntry& DirEntry(int nIcon) const { return m_formats[size_t(nIcon)].dir; }
  const std::string& FormatKey(int nIcon) const { return m_formats[size_t(nIcon)].key; }

  // The mask of a 32-bit format rebuilt from its alpha: alpha 0 is transparent
  // and loses its colour, faint black (alpha below 128) is transparent, every
  // other pixel opaque. Other depths are left alone.
  static void RebuildMaskFromAlpha(cDIB& oXORDIB, cDIB& oANDDIB);

  static std::string MakeFormatKey(int Width, int Height, int BPP);
  // The bytes the writer produces for one format: header, table, colour rows, mask rows.
  static int64_t FormatByteCount(int Width, int Height, int BPP);

 private:
  struct Format {
    IconDirEntry dir;
    std::string key;
    std::unique_ptr<cDIB> xorDIB = std::make_unique<cDIB>();
    std::unique_ptr<cDIB> andDIB = std::make_unique<cDIB>();
  };

  void pvClear();
  bool pvReadFile(const uint8_t* data, int64_t length);
  // Whether a format other than the one at except has the key.
  bool pvFormatExists(const std::string& key, size_t except = SIZE_MAX) const;
  // The key and the directory's size fields of a format of that size.
  static void pvSetSize(Format& f, int width, int height, int bpp);
  void pvSortFormats();
  void pvLayOffsets();
  void pvDrawFormat(int nIcon, platform::Dc* hdc, int x, int y, int w, int h) const;

  bool m_loaded = false;  // a file was read or a format added
  IconHeader m_header;
  std::vector<Format> m_formats;

};
