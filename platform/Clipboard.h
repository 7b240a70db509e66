// The system clipboard as the editor uses it: one device-independent bitmap
// block. It travels as image/bmp and is also offered as image/png so that
// other programs can paste it; bitmaps that other programs put there (BMP or
// PNG) read back as a block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// The clipboard can be opened only while the application object exists.
bool OpenClipboard();
void CloseClipboard();
bool EmptyClipboard();

// Hands the block to the clipboard; returns a nonzero handle on success.
uintptr_t SetClipboardDib(const std::vector<uint8_t>& block);
// A block for the bitmap on the clipboard; false when it holds no readable bitmap.
bool GetClipboardDib(std::vector<uint8_t>& block);
bool IsClipboardDibAvailable();
// The bitmap on the clipboard as a picture (type 0 when there is none).
Picture GetClipboardPicture();

// A serial number that changes whenever our own process puts a bitmap there.
uint64_t LastOwnClipboardSerial();

}  // namespace platform
