/*
 * Builds, loads, copies and draws cDIB images. Every source ends in pvAdopt: Create, the bitmap
 * file and the clipboard hand it a section, which it selects into a new drawing context of its own
 * while keeping the context's previous bitmap. Destroy undoes this in reverse order: it selects
 * the previous bitmap back before the section and context are freed. Painting goes through
 * Stretch, which passes the header cached at adoption, the pixels and the colour table to
 * StretchDIBits.
 */
#include "imaging/cDIB.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Rounding.h"
#include "imaging/mGDIp.h"
#include "platform/Clipboard.h"
#include "platform/DibBlock.h"
#include "platform/FileIO.h"

using namespace platform;

// A null section fails before anything is replaced, so callers that have already called Destroy
// are left with no image.
bool cDIB::pvAdopt(std::unique_ptr<DibSection> section) {
  if (!section) return false;
  m_hdc = std::make_unique<Dc>();
  m_hDIB = std::move(section);
  m_hOldBitmap = m_hdc->SelectObject(m_hDIB.get());
  // Width, Height and BPP read this cached header, so it must be refreshed whenever the section
  // changes.
  m_header = HeaderOf(*m_hDIB);
  return true;
}

bool cDIB::Create(int NewWidth, int NewHeight, int NewBPP) {
  Destroy();
  return pvAdopt(DibSection::Create(NewWidth, NewHeight, NewBPP));
}

void cDIB::Destroy() {
  if (m_hdc) m_hdc->SelectObject(m_hOldBitmap);
  m_hOldBitmap = nullptr;
  m_hDIB.reset();
  m_hdc.reset();
  m_header = BITMAPINFOHEADER{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

int cDIB::CreateFromBitmapFile(const std::string& Filename) {
  // A missing or empty file returns before Destroy, so the old image stays; a read or parse that
  // fails later leaves no image.
  if (FileLength(Filename) <= 0) return 0;
  std::vector<uint8_t> file;
  ParsedDib d;
  Destroy();
  if (!ReadWholeFile(Filename, file) || !ParseBitmapFile(file.data(), file.size(), d)) return 0;
  return pvAdopt(BitmapFromDib(d)) ? BPP() : 0;
}

int cDIB::CreateFromStdPicture(const Picture* Image, bool Force32bpp) {
  if (GetObjectType(Image) != OBJ_BITMAP) return 0;
  const DibSection& src = *Image->bitmap;
  // Create destroys the current image first, so a failed Create leaves none.
  if (!Create(src.Width(), src.Height(), Force32bpp ? 32 : src.BPP())) return 0;
  Dc temp;
  temp.SelectObject(const_cast<DibSection*>(&src));
  if (Force32bpp) {
    BitBlt(*m_hdc, 0, 0, src.Width(), src.Height(), temp, 0, 0, SRCCOPY);
    // A picture's bitmap has no alpha channel, so every alpha byte of the copy is 0.
    SetAlpha(0);
  } else {
    // Colour tables exist only up to 8 bits. The copy has the source's size and depth, so both
    // tables and pixel blocks have the same size.
    if (BPP() <= 8) std::copy(src.Table(), src.Table() + src.TableSize(), m_hDIB->Table());
    std::memcpy(lpBits(), src.Bits(), m_hDIB->SizeBytes());
  }
  return BPP();
}

int cDIB::CreateFromClipboard() {
  if (!OpenClipboard()) return 0;
  std::unique_ptr<DibSection> section = GetClipboardBitmap();
  CloseClipboard();
  // Once the clipboard is open the old image goes, whether or not a bitmap follows.
  Destroy();
  // The bitmap read from the clipboard becomes the image itself, with no second copy.
  return pvAdopt(std::move(section)) ? BPP() : 0;
}

uintptr_t cDIB::CopyToClipboard() const {
  if (!m_hDIB || !OpenClipboard()) return 0;
  std::vector<uint8_t> block;
  // The block is packed before EmptyClipboard, so running out of memory closes the clipboard with
  // its old contents still in it.
  try {
    block = PackDibBlock(*m_hDIB);
  } catch (const std::bad_alloc&) {
    CloseClipboard();
    return 0;
  }
  EmptyClipboard();
  const uintptr_t h = SetClipboardDib(block);
  CloseClipboard();
  return h;
}

void cDIB::CloneTo(cDIB& oDIB) const {
  if (!m_hDIB || &oDIB == this) return;
  // Create clears the target first, so a failed Create leaves the target empty rather than holding
  // its old image.
  if (!oDIB.Create(Width(), Height(), BPP())) return;
  std::copy(m_hDIB->Table(), m_hDIB->Table() + m_hDIB->TableSize(), oDIB.m_hDIB->Table());
  std::memcpy(oDIB.lpBits(), lpBits(), m_hDIB->SizeBytes());
}

bool cDIB::Save(const std::string& Filename) const {
  if (!m_hDIB) return false;
  const std::vector<uint8_t> block = PackDibBlock(*m_hDIB);
  return WriteFileAtomic(Filename, PackBitmapFile(block, m_hDIB->TableSize()));
}

int cDIB::LoadBlt(const Dc* hSrcDC, int X, int Y, int nWidth, int nHeight) {
  if (!m_hDIB || !hSrcDC) return 0;
  // A zero width or height stands for the whole image; the source's X, Y lands at this image's 0,
  // 0.
  return BitBlt(*m_hdc, 0, 0, nWidth ? nWidth : Width(), nHeight ? nHeight : Height(), *hSrcDC, X, Y, SRCCOPY);
}

int cDIB::Paint(Dc* hdc, int X, int Y, uint32_t lROP) const {
  return Stretch(hdc, X, Y, Width(), Height(), 0, 0, 0, 0, lROP);
}

int cDIB::Stretch(Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, uint32_t lROP) const {
  if (!m_hDIB || !hdc) return 0;
  if (nSrcWidth == 0) nSrcWidth = Width();
  if (nSrcHeight == 0) nSrcHeight = Height();
  // COLORONCOLOR drops pixels when shrinking instead of merging them. The previous mode is put
  // back so the caller's context is unchanged.
  const int oldMode = hdc->SetStretchBltMode(COLORONCOLOR);
  const int r = StretchDIBits(*hdc, X, Y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lpBits(), m_header,
                              m_hDIB->Table(), lROP);
  hdc->SetStretchBltMode(oldMode);
  return r;
}

int cDIB::Stretch32(Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, uint8_t Alpha, bool Blend, bool Interpolate) const {
  return mGDIp::DrawDIB32(*this, hdc, X, Y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, Alpha, Blend,
                          Interpolate);
}

void cDIB::SetAlpha(uint8_t Alpha) {
  if (!m_hDIB || BPP() != 32) return;
  // 32-bit rows have no padding, so the pixels run on unbroken.
  uint8_t* p = lpBits();
  for (size_t i = 3; i < m_hDIB->SizeBytes(); i += 4) p[i] = Alpha;
}

void cDIB::Cls(uint32_t ColorRef) {
  if (!m_hDIB) return;
  auto brush = Brush::CreateSolidBrush(ColorRef);
  FillRect(*m_hdc, RECT{0, 0, Width(), Height()}, *brush);
}

void cDIB::Reset() {
  if (m_hDIB) std::memset(lpBits(), 0, m_hDIB->SizeBytes());
}

void cDIB::SetPalette(const uint8_t* Palette, size_t bytes) {
  if (!m_hDIB || !Palette) return;
  // Whole entries only: 1000 bytes into a 256-entry table set entries 0 to 249, and a trailing
  // partial entry is ignored.
  const size_t n = std::min(bytes / 4, size_t(m_hDIB->TableSize()));
  std::memcpy(m_hDIB->Table(), Palette, n * 4);
}

void cDIB::GetPalette(uint8_t* Palette) const {
  if (!m_hDIB || !Palette) return;
  std::memcpy(Palette, m_hDIB->Table(), size_t(m_hDIB->TableSize()) * 4);
}

void cDIB::GetBestFitInfo(int SrcW, int SrcH, int DstW, int DstH, int& bfx, int& bfy, int& bfW, int& bfH,
                          bool StretchFit) {
  if (SrcW <= 0 || SrcH <= 0) {
    // Nothing to fit: an empty box in the middle, never a division by zero.
    bfW = bfH = 0;
  } else if (SrcW <= DstW && SrcH <= DstH && !StretchFit) {
    bfW = SrcW;
    bfH = SrcH;
  } else {
    // The smaller ratio decides which side fills the box. For a 64x32 source in a 48x48 box, c =
    // 0.75 and d = 1.5, so bfW = 48 and bfH = 24. Then bfx = 0 and bfy = 12.
    const double c = double(DstW) / SrcW;
    const float d = float(double(DstH) / SrcH);
    if (c < d) {
      bfW = DstW;
      bfH = platform::RoundEven(SrcH * c);
    } else {
      bfH = DstH;
      bfW = platform::RoundEven(SrcW * double(d));
    }
  }
  // Integer division: an odd spare space leaves the extra pixel on the right or bottom.
  bfx = (DstW - bfW) / 2;
  bfy = (DstH - bfH) / 2;
}

Picture cDIB::Image() const {
  Picture pic;
  if (!m_hDIB) return pic;
  // A screen-compatible bitmap is true colour here.
  std::shared_ptr<DibSection> bmp = DibSection::Create(Width(), Height(), 32);
  if (!bmp) return pic;
  Dc dc;
  dc.SelectObject(bmp.get());
  Paint(&dc, 0, 0, SRCCOPY);
  pic.objectType = OBJ_BITMAP;
  pic.bitmap = std::move(bmp);
  return pic;
}
