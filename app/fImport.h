// The image import dialog: the main window loads an image into it from a file
// or the clipboard, shows it modally, and the dialog turns the image into a
// new icon document of 32-bit formats of the chosen sizes, and 1-, 4- and
// 8-bit formats derived from them when asked. One colour of the image can be
// picked in the preview to become fully transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/mMisc.h"
#include "editing/cIconCanvasEx.h"
#include "imaging/cDIB.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class cIcon;
class ucCanvas32;
class ucToolbar;
class ucUpDownBox;

namespace platform {
class GpImage;
}

// The buttons of the preview's toolbar, by their number on it.
enum PreviewButton : int {
  PreviewZoomIn = 1,               // "Zoom in"
  PreviewZoomOut = 2,              // "Zoom out"
  PreviewActualSize = 3,           // "1:1"
  PreviewScrollMode = 4,           // "Scroll mode"
  PreviewColorSelectorMode = 5,    // "Color selector mode"
  PreviewRestoreTransparency = 6,  // "Restore transparency"
};

// fImport::Get() returns the loaded dialog and fImport::Unload() unloads it (at exit).
class fImport : public cLoadedDialog<fImport> {
  Q_OBJECT

 public:
  // Load the image that the next showing imports; false when there is none
  // (an empty name, a file that cannot be read, a clipboard without a bitmap).
  bool ImportFromFile(const std::string& sFilename);
  bool ImportFromClipboad();
  // Cancel(): true when the dialog was cancelled; false once OK has replaced
  // the document g_oIcon with the imported formats.

  // The controls, by the names the main window and the tests know them by.
  ucCanvas32* ucPreview() const { return m_ucCanvas32; }
  ucToolbar* ucToolbarPreview() const { return m_ucToolbarPreview; }
  QGroupBox* fraSize() const { return m_fraSize; }
  QCheckBox* chkSize(int i) const { return m_chkSize[i]; }
  QLabel* lblWidth() const { return m_lblWidth; }
  QLabel* lblHeight() const { return m_lblHeight; }
  ucUpDownBox* ucWidth() const { return m_ucWidth; }
  ucUpDownBox* ucHeight() const { return m_ucHeight; }
  QGroupBox* fraOptions() const { return m_fraOptions; }
  QCheckBox* chkImport8bit() const { return m_chkImport8bit; }
  QCheckBox* chkImport4bit() const { return m_chkImport4bit; }
  QCheckBox* chkImport1bit() const { return m_chkImport1bit; }
  QCheckBox* chkDiffuseError() const { return m_chkDiffuseError; }
  QCheckBox* chkResample() const { return m_chkResample; }
  QCheckBox* chkStretch() const { return m_chkStretch; }
  QPushButton* cmdOk() const { return m_cmdOk; }
  QPushButton* cmdCancel() const { return m_cmdCancel; }

  // The loaded image fitted to the preview, and the working copy the formats
  // are made from (the original with the picked colour made transparent).
  const cDIB& OriginalImage() const { return m_oDIBOriginal; }
  const cDIB& WorkImage() const { return m_oDIBWork; }
  uint32_t PickedColor() const { return m_lPickedColor; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class cLoadedDialog<fImport>;
  fImport();

  bool pvLoad(const platform::GpImage& image);
  bool pvLoadSourceImage(const platform::GpImage& image);
  void pvRefreshPreview();
  void pvPick(int Button, int X, int Y);
  void pvMakeColorTransparent(uint32_t lColor);
  void pvToolbarClick(int Index);
  void pvImportBitsClick();
  void pvCustomSizeClick();
  void pvOkClick();
  void pvDestroyImages();

  // The OK pipeline, building into a document of its own.
  struct tSize {
    int Width, Height;
  };
  std::vector<tSize> pvChosenSizes() const;
  bool pvIsCustomSizeChosenTwice() const;
  bool pvBuildDocument(cIcon& oIcon, const std::vector<tSize>& aSizes);
  bool pvDrawFormat32(cDIB& oXORDIB);
  bool pvComposeOverWhite(const cDIB& oDIB32, cDIB& oComposed);
  bool pvMake1bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed);
  bool pvMake4bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed);
  bool pvMake8bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed);
  bool pvMakeIndexedFormat(int nBPP, cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed);

  ucCanvas32* m_ucCanvas32 = nullptr;
  ucToolbar* m_ucToolbarPreview = nullptr;
  QGroupBox* m_fraSize = nullptr;
  QCheckBox* m_chkSize[5] = {};
  QLabel* m_lblWidth = nullptr;
  QLabel* m_lblHeight = nullptr;
  ucUpDownBox* m_ucWidth = nullptr;
  ucUpDownBox* m_ucHeight = nullptr;
  QGroupBox* m_fraOptions = nullptr;
  QCheckBox* m_chkImport8bit = nullptr;
  QCheckBox* m_chkImport4bit = nullptr;
  QCheckBox* m_chkImport1bit = nullptr;
  QCheckBox* m_chkDiffuseError = nullptr;
  QCheckBox* m_chkResample = nullptr;
  QCheckBox* m_chkStretch = nullptr;
  QPushButton* m_cmdOk = nullptr;
  QPushButton* m_cmdCancel = nullptr;

  cDIB m_oDIBOriginal;
  cDIB m_oDIBWork;
  uint32_t m_lPickedColor = 0;
  // OK is at work: neither OK nor Cancel nor the close box may start meanwhile.
  bool m_bBusy = false;
  // For its transparency conversions: the derived formats' masks, the opaque preview.
  cIconCanvasEx m_oCanvasEx;
};
