#include <cstring>
#include <new>

#include "imaging/cIcon.h"
#include "platform/ByteOrder.h"
#include "platform/FileIO.h"

// Reading and writing .ico and .cur files: a 6-byte header, 16-byte directory
// entries, then per format a 40-byte bitmap header, the full colour table, the
// colour rows and the mask rows, all little-endian with bottom-up rows.

using namespace platform;

namespace {

constexpr int64_t kHeaderBytes = 6;
constexpr int64_t kEntryBytes = 16;
constexpr int64_t kInfoHeaderBytes = 40;
constexpr int kMaxSide = 256;  // the directory's size bytes cannot say more
constexpr uint8_t kMaskTable[8] = {0, 0, 0, 0, 255, 255, 255, 0};

int64_t TableBytes(int bpp) { return bpp <= 8 ? 4 * (int64_t(1) << bpp) : 0; }

// One image as the file describes it, accepted only when every byte the
// reader will touch lies inside the file.
struct ImagePlan {
  int64_t offset = 0;
  int width = 0, height = 0, bpp = 0;
  int64_t bytes = 0;
  bool hasMask = true;
};

bool PlanImage(const uint8_t* data, int64_t length, const IconDirEntry& dir, ImagePlan& plan) {
  plan.offset = int64_t(dir.dwImageOffset);
  if (plan.offset + kInfoHeaderBytes > length || plan.offset + int64_t(dir.dwBytesInRes) > length) return false;
  const uint8_t* h = data + plan.offset;
  // A PNG-compressed image or any other header kind is not a bitmap we can read.
  if (ReadLe32(h) != kInfoHeaderBytes) return false;
  const int64_t width = int32_t(ReadLe32(h + 4));
  const int64_t height = int32_t(ReadLe32(h + 8)) / 2;  // colour rows and mask rows together
  const int bpp = ReadLe16(h + 14);
  if (!IsSupportedDepth(bpp) || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return false;
  plan.width = int(width);
  plan.height = int(height);
  plan.bpp = bpp;
  plan.bytes = cIcon::FormatByteCount(plan.width, plan.height, bpp);
  // Some writers (the Python imaging library among them) leave the mask out of
  // 32-bit images: the byte count ends where the colour rows end. Such a mask
  // is rebuilt from the alpha channel; any other short image is refused.
  const int64_t colourOnly = kInfoHeaderBytes + int64_t(plan.height) * ScanlineBytes(plan.width, bpp);
  if (bpp == 32 && int64_t(dir.dwBytesInRes) == colourOnly) {
    plan.hasMask = false;
    plan.bytes = colourOnly;
  }
  return plan.offset + plan.bytes <= length;
}

}  // namespace

bool cIcon::pvReadFile(const uint8_t* data, int64_t length) {
  if (!data || length < kHeaderBytes) return false;
  // The reserved field is not kept: whatever a file held there, the writer
  // writes 0, which every other reader requires. A type other than icon or
  // cursor is no file of ours.
  const uint16_t type = ReadLe16(data + 2);
  if (type != rtIcon && type != rtCursor) return false;
  m_header.idType = type;
  const int count = int16_t(ReadLe16(data + 4));
  if (count < 1 || kHeaderBytes + kEntryBytes * count > length) return false;

  // Check the whole directory before building anything. The decoded images
  // together may not need more bytes than the file holds, so entries that
  // share one image cannot multiply the memory a small file asks for.
  std::vector<IconDirEntry> entries(static_cast<size_t>(count));
  std::vector<ImagePlan> plans(static_cast<size_t>(count));
  int64_t total = kHeaderBytes + kEntryBytes * count;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeaderBytes + kEntryBytes * i;
    IconDirEntry& d = entries[size_t(i)];
    d.bWidth = e[0];
    d.bHeight = e[1];
    d.bColorCount = e[2];
    d.bReserved = e[3];
    d.wPlanes = ReadLe16(e + 4);
    d.wBitCount = ReadLe16(e + 6);
    d.dwBytesInRes = ReadLe32(e + 8);
    d.dwImageOffset = ReadLe32(e + 12);
    if (!PlanImage(data, length, d, plans[size_t(i)])) return false;
    total += plans[size_t(i)].bytes;
    if (total > length) return false;
  }

  m_formats.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const ImagePlan& p = plans[size_t(i)];
    Format f;
    f.dir = entries[size_t(i)];
    if (!f.xorDIB->Create(p.width, p.height, p.bpp) || !f.andDIB->Create(p.width, p.height, 1)) return false;
    const int64_t colourBytes = int64_t(p.height) * ScanlineBytes(p.width, p.bpp);
    const int64_t maskBytes = int64_t(p.height) * ScanlineBytes(p.width, 1);
    if (f.xorDIB->Size() != colourBytes || f.andDIB->Size() != maskBytes) return false;
    const uint8_t* src = data + p.offset + kInfoHeaderBytes;
    if (p.bpp <= 8) {
      // The table always has 2^BPP entries, whatever the header's colours-used field says.
      f.xorDIB->SetPalette(src, size_t(TableBytes(p.bpp)));
      src += TableBytes(p.bpp);
    }
    f.andDIB->SetPalette(kMaskTable, sizeof kMaskTable);
    std::memcpy(f.xorDIB->lpBits(), src, size_t(colourBytes));
    if (p.hasMask) std::memcpy(f.andDIB->lpBits(), src + colourBytes, size_t(maskBytes));
    else RebuildMaskFromAlpha(*f.xorDIB, *f.andDIB);
    f.key = MakeFormatKey(p.width, p.height, p.bpp);
    m_formats.push_back(std::move(f));
  }
  m_header.idCount = uint16_t(count);
  return true;
}

bool cIcon::LoadFromMemory(const uint8_t* Data, size_t Length, bool SortByFormat) {
  const int previousType = ResourceType();
  pvClear();
  bool ok = false;
  try {
    ok = pvReadFile(Data, int64_t(Length));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    pvClear();
    SetResourceType(previousType);
    return false;
  }
  if (SortByFormat) pvSortFormats();
  m_loaded = true;
  return true;
}

bool cIcon::LoadFromFile(const std::string& Filename, bool SortByFormat) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(Filename, bytes)) {
    const int previousType = ResourceType();
    pvClear();
    SetResourceType(previousType);
    return false;
  }
  return LoadFromMemory(bytes.data(), bytes.size(), SortByFormat);
}

bool cIcon::SaveToMemory(std::vector<uint8_t>& Out) const {
  // The count field is read back as a signed 16-bit number.
  if (!m_loaded || m_formats.empty() || m_formats.size() > 0x7FFF) return false;
  const int64_t n = int64_t(m_formats.size());
  // Each entry's byte count is the size written and the offsets follow from
  // those sizes, so images never overlap whatever a file read earlier said.
  std::vector<int64_t> sizes;
  int64_t total = kHeaderBytes + kEntryBytes * n;
  for (const Format& f : m_formats) {
    const cDIB& colour = *f.xorDIB;
    const cDIB& mask = *f.andDIB;
    const int W = colour.Width(), H = colour.Height();
    if (!colour.lpBits() || !mask.lpBits() || mask.Width() != W || mask.Height() != H || mask.BPP() != 1 ||
        colour.Size() != H * ScanlineBytes(W, colour.BPP()) || mask.Size() != H * ScanlineBytes(W, 1))
      return false;
    sizes.push_back(FormatByteCount(W, H, colour.BPP()));
    total += sizes.back();
  }
  if (total > int64_t(UINT32_MAX)) return false;
  try {
    Out.assign(size_t(total), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }

  uint8_t* p = Out.data();
  p = WriteLe16(p, 0);  // reserved
  p = WriteLe16(p, m_header.idType == rtCursor ? rtCursor : rtIcon);
  p = WriteLe16(p, uint16_t(n));
  int64_t offset = kHeaderBytes + kEntryBytes * n;
  for (size_t i = 0; i < m_formats.size(); ++i) {
    const IconDirEntry& d = m_formats[i].dir;
    *p++ = d.bWidth;
    *p++ = d.bHeight;
    *p++ = d.bColorCount;
    *p++ = d.bReserved;
    p = WriteLe16(p, d.wPlanes);
    p = WriteLe16(p, d.wBitCount);
    p = WriteLe32(p, uint32_t(sizes[i]));
    p = WriteLe32(p, uint32_t(offset));
    offset += sizes[i];
  }
  for (const Format& f : m_formats) {
    const cDIB& colour = *f.xorDIB;
    const cDIB& mask = *f.andDIB;
    p = WriteLe32(p, uint32_t(kInfoHeaderBytes));
    p = WriteLe32(p, uint32_t(colour.Width()));
    p = WriteLe32(p, uint32_t(colour.Height()) * 2);
    p = WriteLe16(p, 1);
    p = WriteLe16(p, uint16_t(colour.BPP()));
    p += 24;  // compression, image size, resolutions and colour counts stay 0
    if (colour.BPP() <= 8) {
      colour.GetPalette(p);
      p += TableBytes(colour.BPP());
    }
    std::memcpy(p, colour.lpBits(), size_t(colour.Size()));
    p += colour.Size();
    std::memcpy(p, mask.lpBits(), size_t(mask.Size()));
    p += mask.Size();
  }
  return p == Out.data() + Out.size();
}

bool cIcon::SaveToFile(const std::string& Filename) {
  std::vector<uint8_t> bytes;
  return SaveToMemory(bytes) && WriteFileAtomic(Filename, bytes);
}
