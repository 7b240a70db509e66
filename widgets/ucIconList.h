// The owner-drawn list of a document's formats: one row per format with a
// centred caption above a thumbnail, single selection, a vertical scroll bar
// when not every row fits, and keyboard, mouse and wheel navigation. The list
// holds only captions and a 32-bit value per row; the thumbnails are drawn on
// demand from the document, row k showing format k.
#pragma once

#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/cDIB.h"
#include "platform/Gdi.h"

class cIcon;
class QScrollBar;

class ucIconList : public QFrame {
  Q_OBJECT

 public:
  // The designed values: enabled, thumbnails 72 pixels high, the window
  // background as the screen colour.
  explicit ucIconList(QWidget* parent = nullptr, int ThumbnailHeight = 72, uint32_t ColorScreen = 0x80000005u,
                      bool Enabled = true);
  ~ucIconList() override;

  // Keeps a reference; nothing is drawn until the next Refresh.
  void SetIconSource(const cIcon* oIcon) { m_icon = oIcon; }
  void AddItem(const std::string& Text, int32_t ItemData = 0);
  void Clear();
  // Both draw only while the list is shown.
  void Refresh();
  void RefreshItem(int nIndex);

  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled);
  int ListCount() const { return int(m_items.size()) - 1; }
  // -1 for none; setting scrolls the row into view and raises Click.
  int ListIndex() const { return m_listIndex; }
  void SetListIndex(int New_ListIndex);
  // The top visible row, clamped to the scroll range.
  int TopIndex() const;
  void SetTopIndex(int New_TopIndex);
  int VisibleRows() const { return m_visibleRows; }
  bool PerfectRowPad() const { return m_perfectRowPad; }
  int ThumbnailHeight() const { return m_thumbnailHeight; }
  void SetThumbnailHeight(int New_ThumbnailHeight);
  uint32_t ColorScreen() const { return m_colorScreen; }
  void SetColorScreen(uint32_t New_ColorScreen);
  // Out-of-range indices read as empty and are not stored.
  std::string ItemText(int nIndex) const;
  void SetItemText(int nIndex, const std::string& New_ItemText);
  int32_t ItemData(int nIndex) const;
  void SetItemData(int nIndex, int32_t New_ItemData);
  QWidget* hwnd() { return this; }

  // Row geometry and the drawn image, for the host's layout and for tests.
  int RowHeight() const { return m_thumbnailHeight + 20; }
  int TextHeight() const { return m_textH; }
  QScrollBar* ScrollBar() const { return ucBar; }
  bool IsScrollBarShown() const { return m_barShown; }
  QImage RenderedImage() const;
  // Row position r's thumbnail box (left, top, right, bottom).
  platform::RECT ThumbnailRect(int r) const;

 signals:
  void Click();
  // The classic virtual key number, raised after every key, handled or not.
  void KeyDown(int KeyCode);
  // Button 1 left, 2 right, 4 middle; Item is the row under the pointer, which may lie past the items.
  void MouseDown(int Button, int Item);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    std::string text;
    int32_t data = 0;
  };
  struct RowRects {
    platform::RECT row, text, selection, thumbnail;
  };

  int pvFullRows() const { return m_perfectRowPad ? m_visibleRows : m_visibleRows - 1; }
  void pvResize();
  void pvLayoutRows();
  void pvSetRightEdges(int w);
  void pvUpdateScrollBar();
  void pvFill(const platform::RECT& rc, uint32_t pen, uint32_t brush);
  void pvDrawRow(int k);
  void pvDrawAll();
  void pvBarChanged(int value);
  void pvSetBarValue(int value);
  bool pvCanDraw() const;

  std::vector<Item> m_items{1};  // always one spare slot past the last item
  int m_listIndex = 0;
  int m_lastTop = -1;  // -1 makes the next scroll-bar change redraw
  int m_thumbnailHeight = 72;
  int m_visibleRows = 1;
  bool m_perfectRowPad = true;
  uint32_t m_colorScreen = 0;
  uint32_t m_faceColor = 0;
  uint32_t m_frameColor = 0;
  const cIcon* m_icon = nullptr;
  bool m_clickInProgress = false;
  bool m_resizing = false;
  int m_textH = 13;
  int m_barWidth = 17;
  bool m_barShown = false;
  int m_wheelDelta = 0;  // partial wheel turns (touchpads) until a whole notch
  platform::RECT m_client;
  std::vector<RowRects> m_rows;
  platform::RECT m_pad;
  cDIB m_buffer;  // the client area as drawn
  QScrollBar* ucBar = nullptr;
};
