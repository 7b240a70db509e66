// The one bitmap type of the editor: a memory bitmap of 1, 4, 8, 24 or 32 bits
// per pixel with bottom-up rows, kept selected into a drawing context of its
// own so that callers can draw on it through hdc and address its pixels
// through lpBits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Gdi.h"
#include "platform/Picture.h"

class cDIB {
 public:
  cDIB() = default;
  ~cDIB() { Destroy(); }
  cDIB(const cDIB&) = delete;
  cDIB& operator=(const cDIB&) = delete;

  // Refuses a depth other than 1, 4, 8, 24 or 32, a side below 1 and sizes
  // beyond the bitmap memory cap; a refused Create leaves no image.
  bool Create(int NewWidth, int NewHeight, int NewBPP);
  int CreateFromBitmapFile(const std::string& Filename);
  int CreateFromStdPicture(const platform::Picture* Image, bool Force32bpp = false);
  // The new bits per pixel, or 0 when the clipboard holds no readable bitmap.
  int CreateFromClipboard();
  uintptr_t CopyToClipboard() const;
  void CloneTo(cDIB& oDIB) const;
  bool Save(const std::string& Filename) const;
  void Destroy();

  int LoadBlt(const platform::Dc* hSrcDC, int X = 0, int Y = 0, int nWidth = 0, int nHeight = 0);
  int Paint(platform::Dc* hdc, int X = 0, int Y = 0, uint32_t lROP = platform::SRCCOPY) const;
  int Stretch(platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc = 0, int ySrc = 0,
              int nSrcWidth = 0, int nSrcHeight = 0, uint32_t lROP = platform::SRCCOPY) const;
  int Stretch32(platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc = 0, int ySrc = 0,
                int nSrcWidth = 0, int nSrcHeight = 0, uint8_t Alpha = 255, bool Blend = true,
                bool Interpolate = false) const;
  void Cls(uint32_t ColorRef = 0);
  // Every pixel of a 32-bit image gets the one alpha; other depths have none.
  void SetAlpha(uint8_t Alpha);
  void Reset();
  // Sets the colour table from entry 0 with bytes / 4 entries (at most the table's size).
  void SetPalette(const uint8_t* Palette, size_t bytes);
  // Copies the 2^BPP table entries into Palette (4 x 2^BPP bytes).
  void GetPalette(uint8_t* Palette) const;

  static void GetBestFitInfo(int SrcW, int SrcH, int DstW, int DstH, int& bfx, int& bfy, int& bfW, int& bfH,
                             bool StretchFit = false);

  platform::Dc* hdc() const { return m_hDIB ? m_hdc.get() : nullptr; }
  platform::DibSection* hDIB() const { return m_hDIB.get(); }
  uint8_t* lpBits() const { return m_hDIB ? m_hDIB->Bits() : nullptr; }
  int Width() const { return m_header.biWidth; }
  int Height() const { return m_header.biHeight; }
  int BPP() const { return m_header.biBitCount; }
  int BytesPerScanline() const { return int(platform::ScanlineBytes(m_header.biWidth, m_header.biBitCount)); }
  int Size() const { return int(m_header.biSizeImage); }
  const platform::BITMAPINFOHEADER& Header() const { return m_header; }
  platform::Picture Image() const;

 private:
  bool pvAdopt(std::unique_ptr<platform::DibSection> section);

  platform::BITMAPINFOHEADER m_header{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::unique_ptr<platform::Dc> m_hdc;
  std::unique_ptr<platform::DibSection> m_hDIB;
  platform::DibSection* m_hOldBitmap = nullptr;
};
