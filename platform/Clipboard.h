// The system clipboard as the editor uses it: one device-independent bitmap
// block. It travels as image/bmp and is also offered as image/png so that
// other programs can paste it; bitmaps that other programs put there (PNG or
// BMP) read back as a bitmap. Whatever another program put there is
// untrusted input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ImportLimits.h"
#include "platform/Picture.h"

namespace platform {

// How bitmap bytes arrive on the clipboard: a packed block (header, table,
// rows), a bitmap file, or a PNG file.
enum class ClipboardBytes { Dib, Bmp, Png };

// The picture files read from the clipboard, in the order they are tried: a
// program that offers both usually writes its BMP at 24 bits beside a PNG
// that keeps the transparency.
inline constexpr ClipboardBytes kClipboardFileOrder[] = {ClipboardBytes::Png, ClipboardBytes::Bmp};

// The bitmap that clipboard bytes of one kind hold, decoded as that kind only
// (never by guessing from the content); null when they hold no readable
// bitmap of at most kMaxClipboardPixels. Throws nothing.
std::unique_ptr<DibSection> DecodeClipboardBitmap(ClipboardBytes kind, const uint8_t* data, size_t size);

// The clipboard can be opened only while the application object exists.
bool OpenClipboard();
void CloseClipboard();
bool EmptyClipboard();

// Hands the block to the clipboard; returns a nonzero handle on success.
uintptr_t SetClipboardDib(const std::vector<uint8_t>& block);
// The bitmap on the clipboard, read once from its PNG or else its BMP bytes;
// null when it holds no readable bitmap.
std::unique_ptr<DibSection> GetClipboardBitmap();
// The bytes of the picture file offered as kind (Png or Bmp), for a reader of
// picture files: false when none is offered, when they do not begin as a file
// of that kind does, or when memory runs out.
bool GetClipboardFile(ClipboardBytes kind, std::vector<uint8_t>& bytes);
// Whether a bitmap from the clipboard has transparency: 32 bits with some
// alpha byte above 0. Programs without transparency leave the fourth byte 0,
// and bitmaps of fewer bits have no alpha at all.
bool CarriesAlpha(const DibSection& bitmap);
// A block for the bitmap on the clipboard; false when it holds no readable bitmap.
bool GetClipboardDib(std::vector<uint8_t>& block);
// True when the clipboard offers BMP or PNG bytes (whether they read is known only on reading).
bool IsClipboardDibAvailable();
// The bitmap on the clipboard as a picture (type 0 when there is none).
Picture GetClipboardPicture();

// A serial number that changes whenever our own process puts a bitmap there.
uint64_t LastOwnClipboardSerial();

}  // namespace platform
