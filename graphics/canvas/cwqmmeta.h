// Draws one picture of the vector graphics format with a painter, on a
// widget or a printer page. The picture is parsed from its first byte at
// every drawing and never past the data's length: it ends at BEL, NUL, 0xFF
// or the end of the data, whichever comes first.
#pragma once

#include <QtCore/QLine>
#include <QtCore/QVector>
#include <QtGui/QPen>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "canvas/wqmfile.h"

class QPainter;
class QPrinter;

class CWqmMeta {
  public:
    CWqmMeta(const char* data, size_t length, QPainter* painter, QPrinter* printer, double scale,
             int cvtflag);
    virtual ~CWqmMeta() = default;
    CWqmMeta(const CWqmMeta&) = delete;
    CWqmMeta& operator=(const CWqmMeta&) = delete;

    // Resets the parser for a drawing at `scale`; gives -1.
    int Init(double scale);
    // Draws the whole picture; the zoom rectangle applies when its width is
    // above 0. Gives 1.
    int DrawWqm(Rect* zoom, Rect* full);
    // The PostScript text of conversion option 3 goes to this stream (none
    // by default; option 3 writes nothing without one).
    void setEpsOutput(FILE* out) { eps = out; }

    // The colour map classes read from TG entries (not used for drawing).
    const unsigned* colourTable() const { return colours; }
    // The width in page units; the pen's own width is in device pixels when
    // there is a painter.
    int penWidth() const { return pixelWidth; }
    QPen pen() const { return drawingPen; }

  protected:
    // The hooks. FindBackground sets `background` (0xRRGGBB) before the
    // page is filled; BeginPicture runs once the picture rectangle (the zoom
    // rectangle when zoomed, else the full one) is known, before the first
    // pen is set; execcmdq runs one ESC command with its letters.
    virtual void FindBackground();
    virtual void BeginPicture(const Rect& picture);
    virtual void execcmdq(char first, char second);
    virtual void MoveAndDraw(int x1, int y1, int x2, int y2);
    virtual void Draw(int x1, int y1, int x2, int y2);
    virtual void SetColor(int colour);
    virtual void SetPenWidth(int width);
    virtual void SetPen(int colour);
    virtual void DrawTextOrvik(char* text);

    // Sets the drawing pen of `rgb`: solid, twice the larger of the width and
    // the printer's least width on a printer, half the width on screen (page
    // units), and never thinner than one device pixel.
    void applyPen(QColor rgb);
    int next();
    int64_t readInteger(bool commaEnds = false, bool* ended = nullptr);
    size_t GetTextOrvik(char* buffer, size_t size);
    void ClearPenPos() { penX = -1; }
    void flushLines();

    int Wqm2Screen();
    void pushBack(int c) { pushed = c; }
    void skipPrintable();
    void tekcodeq(int lowX);
    void getclrq(int index, const int64_t* hls);
    void GetXYOrvik(int* x, int* y);
    void epsItem();
    // Lines go to the painter in batches of one pen.
    void queueLine(int x1, int y1, int x2, int y2);

    const char* begin;
    const char* end;
    const char* read;
    QPainter* painter;
    QPrinter* printer;
    double scale;
    int cvtflag;
    QPen drawingPen;

    char fontFamily[1024] = {};
    int fontSize = 0;
    int zcValue = 0;
    int textX = 0, textY = 0;
    int textAngle = 0;
    int textAttributes = 0;
    int background = 0xFFFFFF;
    int colour = -1;
    int pixelWidth = 0;
    bool zoomed = false;
    bool antialiased = false;
    FILE* eps = nullptr;
    int epsItems = 1;
    int curX = 0, curY = 0;
    int penX = -1, penY = 0;
    int pushed = -1;
    bool move = false;
    int highX = 0, highY = 0, lowY = 0, extra = 0, sixties = 0, firstSixty = 0;
    unsigned colours[16] = {};
    QVector<QLine> pendingLines;
};
