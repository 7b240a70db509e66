// The editing canvas: one format of the document shown enlarged on a child
// picture box and edited with the ten drawing tools. Every frame is composed
// at 1:1 in a 32-bit render buffer and enlarged onto the picture box's
// persistent surface, where the grid, the border and the selection frame are
// added. All pixel work on the format is done by the engine CanvasEx.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"
#include "imaging/cIcon.h"

class QPainter;

enum DrawTool : int {
  ToolSelectionFrame = 1,
  ToolPencil = 2,
  ToolStraightLine = 3,
  ToolBrush = 4,
  ToolEraser = 5,
  ToolShape = 6,
  ToolFloodFill = 7,
  ToolText = 8,
  ToolColorSelector = 9,
  ToolSetHotSpot = 10,
};

// The colour selector and the hot-spot tool last one press and paint nothing.
inline bool IsOneShotTool(int Tool) { return Tool == ToolColorSelector || Tool == ToolSetHotSpot; }

class ucIconCanvasPicture;

// Where the pixels of a bitmap go in flips and quarter turns:
// (x, y) goes to (xx x + xy y + x0, yx x + yy y + y0).
struct PixelMap {
  int xx = 1, xy = 0, x0 = 0;
  int yx = 0, yy = 1, y0 = 0;
  void Apply(int& x, int& y) const {
    const int nx = xx * x + xy * y + x0, ny = yx * x + yy * y + y0;
    x = nx;
    y = ny;
  }
  // This map followed by Next.
  PixelMap Then(const PixelMap& Next) const {
    return {Next.xx * xx + Next.xy * yx, Next.xx * xy + Next.xy * yy, Next.xx * x0 + Next.xy * y0 + Next.x0,
            Next.yx * xx + Next.yy * yx, Next.yx * xy + Next.yy * yy, Next.yx * x0 + Next.yy * y0 + Next.y0};
  }
};

class ucIconCanvas : public QWidget {
  Q_OBJECT

 public:
  // Designed values of the stored properties: Enabled true, ShowGrid false.
  explicit ucIconCanvas(QWidget* parent = nullptr, bool Enabled = true, bool ShowGrid = false);
  ~ucIconCanvas() override;

  // The drawing engine; the host sets the tool settings on it directly.
  cIconCanvasEx CanvasEx;

  void SetIconSource(cIcon& oIcon);
  void SetIconImageIndex(int16_t nImageIdx);
  // The edited format's index; a rotation of a whole non-square format can move it in the sorted list.
  int16_t IconImageIndex() const { return m_nImageIdx; }
  void Initialize();
  void Refresh(bool DrawToolPointer = false);
  // Copies the last composed frame at 1:1 (SRCCOPY) onto a bitmap's context.
  void PaintCanvas(platform::Dc* hdc, int X, int Y) const;
  // The same onto a Qt painter, opaque.
  void PaintCanvas(QPainter& painter, int X, int Y) const;

  // ---- Edit commands ----
  void FlipHorizontaly();
  void FlipVerticaly();
  void RotateLeft();
  void RotateRight();
  void SelectAll();
  void ClearSelection();
  void Cut();
  void Copy();
  void DestroyPrivateClipboard();
  void Paste();
  void MergeSelection();
  void GetMouseInfo(int& xDwn, int& yDwn, int& xCur, int& yCur) const;
  void GetPixelInfo(int X, int Y, int& BPP, uint8_t& r, uint8_t& g, uint8_t& B, uint8_t& A, uint8_t& Index,
                    bool& IsScreen);
  void GetSelectionInfo(int& X, int& Y, int& W, int& H) const;

  // ---- Properties ----
  int Tool() const { return m_Tool; }
  void SetTool(int New_Tool);
  // The tool that holds the selection rectangle: Tool itself, or, while the
  // colour selector or the hot-spot tool is chosen, the tool chosen before
  // it, whose floating selection or text box waits for it.
  int SelectionTool() const;
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled) { setEnabled(New_Enabled); }
  bool ShowGrid() const { return m_ShowGrid; }
  void SetShowGrid(bool New_ShowGrid) { m_ShowGrid = New_ShowGrid; }
  // The floating selection while the selection tool holds one; otherwise null.
  cDIB* oFrameSelectionXOR();
  cDIB* oFrameSelectionAND();
  bool IsPrivateClipboardAvailable() const { return m_oClipboardXOR.hDIB() != nullptr; }
  bool IsPaletteBlackEntryAvailable(uint8_t Index);
  QWidget* hwnd() { return this; }

  // ---- The selection timer's tick (also driven by tests) ----
  void tmrSelection_Timer();

  // ---- Read-outs for the host's layout and for tests ----
  int Zoom() const { return m_lZoom; }
  QWidget* picCanvas() const;
  // The picture box's persistent surface (32 bits per pixel, alpha ignored) and the 1:1 frame.
  const cDIB& CanvasSurface() const { return m_oSurface; }
  const cDIB& RenderBuffer() const { return m_oCanvasDIB; }
  const cRect& SelectionRect() const { return m_oSelectionRect; }
  const cRect& SourceRect() const { return m_oSourceRect; }
  // The resource name of the picture box's current cursor.
  const std::string& CursorName() const { return m_sCursor; }
  // The image coordinates a picture-box position maps to.
  float pvCanvasToImage(float p) const { return (p - 2.0f) / float(m_lZoom); }

 signals:
  void MouseDown(int Button, int Shift, int X, int Y, bool InSelection);
  void MouseMove(int Button, int Shift, int X, int Y, bool InSelection);
  void MouseUp(int Button, int Shift, int X, int Y, bool InSelection);
  void MouseOut();
  void IconChange();
  void CanvasChange();
  void SelectionChange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class ucIconCanvasPicture;

  // Mouse notifications of the picture box (picture-box pixels).
  // Held: every button down with this press, so that presses whose release never arrived can be ended.
  void picCanvas_MouseDown(int Button, int Shift, float X, float Y, int Held);
  void picCanvas_MouseMove(int Button, int Shift, float X, float Y);
  void picCanvas_MouseUp(int Button, int Shift, float X, float Y);
  void picCanvas_Leave(int Held);
  // Ends the gesture of the buttons recorded as down but no longer held, as a release at (X, Y).
  void pvEndLostGesture(int StillHeld, float X, float Y);

  bool pvHasFormat() const;
  // A floating selection (or pasted image) is held by the selection tool.
  bool pvHasFloating() const { return SelectionTool() == ToolSelectionFrame && !m_oSelectionRect.IsEmpty(); }
  void pvFlip(bool Horizontal);
  void pvRotate(bool Left);
  // The floating selection's W x H pixels stand over the whole format.
  bool pvFloatingCoversFormat() const;
  // A turn of a floating selection over the whole format, after those before it.
  void pvNoteFloatingTurn(const PixelMap& Turn);
  // The floating pixels are dropped without a merge, and their turns with them.
  void pvDropFloatingTurns() { m_oFloatingTurns.reset(); }
  cDIB& pvXOR() const { return m_oIcon->oXORDIB(m_nImageIdx); }
  cDIB& pvAND() const { return m_oIcon->oANDDIB(m_nImageIdx); }
  void pvLayout();
  void pvRefreshCanvas(bool DrawToolPointer);
  void pvDrawFormat();
  void pvDrawFloatingSelection();
  void pvRenderText(bool ApplyScreen);
  void pvDrawToolPointer();
  void pvDrawGridAndFrame();
  void pvBackupImage();
  // False, leaving the format alone, when the backup is not a full copy of it.
  bool pvRestoreImageFromBackup();
  void pvResetSelection();
  void pvSetCursor(const char* Name);
  bool pvHasCapture() const { return m_bCapture || m_nButtons != 0; }
  // Draws a stroke of the current tool from the current points onto a bitmap for one target.
  void pvDrawStroke(cDIB& oDIB, PaintTarget Target, const platform::Region* Region);
  // The same stroke with the targets of the format: colour bitmap, then the mask below 32 bits.
  void pvDrawStrokeOnFormat();
  bool pvStrokeUsedScreen() const;
  void pvConfine(float& X, float& Y) const;

  bool m_ShowGrid = false;
  int m_Tool = ToolPencil;
  int m_nWaitingTool = 0;  // the tool chosen before a one-shot tool (SelectionTool)
  cIcon* m_oIcon = nullptr;
  int16_t m_nImageIdx = 0;
  cDIB m_oCanvasDIB;
  cDIB m_oFrameSelectionXOR, m_oFrameSelectionAND;
  cDIB m_oClipboardXOR, m_oClipboardAND;
  bool m_bSelfCopy = false;
  std::unique_ptr<platform::Region> m_hEraserRgn;
  cRect m_oSourceRect;
  cRect m_oSelectionRect;
  bool m_bInSelection = false;
  PointF m_ptCurrent, m_ptPrevious, m_ptDown;
  bool m_bPressInside = false;
  std::vector<PointF> m_aPoints;
  std::shared_ptr<platform::Brush> m_hGridBrush;
  int m_lZoom = 1;
  uint32_t m_lBlinkColor = 0;
  // How the floating pixels turned over the whole format since they were
  // lifted. The format, its snapshots and a save keep its own pixels and
  // hot spot until the merge, which turns a cursor's hot spot (the one the
  // format has then) with the pixels.
  std::optional<PixelMap> m_oFloatingTurns;

  ucIconCanvasPicture* m_picCanvas = nullptr;  // owned by this widget as its child
  cDIB m_oSurface;                             // the picture box's persistent drawing surface
  QTimer m_tmrSelection;
  bool m_bCapture = false;   // the hover capture
  int m_nButtons = 0;        // buttons held since a press on the picture box
  float m_fLastX = 0, m_fLastY = 0;  // the pointer's last picture-box position
  bool m_bConfined = false;  // the pointer is held inside the picture box
  std::string m_sCursor;
  std::map<std::string, QCursor> m_cursors;
};
