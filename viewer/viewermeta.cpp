/*
 * Adapts the canvas renderer to the viewer's 16 colours and writes the extra lines an EPS file
 * needs. FindBackground() fixes the background index, on which visibleIndex() depends for every
 * pen; BeginPicture() resets the per-drawing state and writes the EPS header. After that the
 * picture's commands arrive in execcmdq(), which fills the colour table and selects line colours
 * from it, while the drawing overrides count segments and pass them to the base class.
 */
#include "viewermeta.h"

#include "viewerstate.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
// Picture y grows downwards and EPS y upwards, so EPS coordinates are taken as this height minus
// y.
constexpr int PAGE_HEIGHT = 3120;
constexpr int WHITE = 15;
// The character after the background escape for each palette index.
constexpr char BACKGROUND_ESCAPES[16] = {' ', '4', '3', '5', '2', '6', '8', '?',
                                         '>', ';', '9', ':', '=', '<', '7', '1'};
} // namespace

int ViewerBackgroundIndex(char c) {
    // The position in the table is the index, so '2' gives 4. memchr with a fixed length is needed
    // because the table has no terminating zero.
    const char* at = static_cast<const char*>(memchr(BACKGROUND_ESCAPES, c, 16));
    return at ? int(at - BACKGROUND_ESCAPES) : WHITE;
}

int ViewerFindBackground(const char* data, size_t length) {
    if (!data || length <= 100) return WHITE;
    const std::string_view bytes(data, length);
    const size_t first = bytes.find("RA1", 100);
    if (first == std::string_view::npos) return WHITE;
    const size_t second = bytes.find("RA1", first + 3);
    // With the second mark at byte 300 the character is byte 303, so the picture must be at least
    // 304 bytes long.
    if (second == std::string_view::npos || second + 3 >= length) return WHITE;
    return ViewerBackgroundIndex(bytes[second + 3]);
}

ViewerWqmMeta::ViewerWqmMeta(const char* data, size_t length, QPainter* painter, QPrinter* printer,
                             double scale, int cvtflag)
    : CWqmMeta(data, length, painter, printer, scale, cvtflag) {}

void ViewerWqmMeta::FindBackground() {
    bgIndex = gbBkClrWhite ? WHITE : ViewerFindBackground(begin, size_t(end - begin));
    const int* rgb = iIbmRgbColors[bgIndex];
    // Packed as red, green, blue from the high byte down: 255, 128, 0 becomes 0xFF8000.
    background = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
}

void ViewerWqmMeta::BeginPicture(const Rect& r) {
    gdwVectorCnt = 0;
    // No real width equals -1, so the first SetPenWidth() of a drawing is not skipped as
    // unchanged.
    pixelWidth = -1;
    if (cvtflag != 3 || !eps) return;
    const double s = gdEpsCvtScale;
    fputs("%!PS-Adobe-3.0 EPSF-3.0\n", eps);
    fputs("%%Creator: WQM Viewer (wqmview)\n", eps);
    fputs("%%Title:   ORVIK-generated file\n", eps);
    // At scale 0.25 a zoom window from y 1000 to 2000 gets the vertical bounds 280 and 530. printf
    // needs four percent signs to write the two that fputs writes as they stand.
    if (zoomed)
        fprintf(eps, "%%%%BoundingBox: %d %d %d %d\n", int(double(r.left) * s),
                int(double(PAGE_HEIGHT - r.bottom) * s), int(double(r.right) * s),
                int(double(PAGE_HEIGHT - r.top) * s));
    else
        fprintf(eps, "%%%%BoundingBox: %d %d %d %d\n", int(double(r.left) * s), 0,
                int(double(r.right) * s), int(double(r.bottom) * s));
    fputs("/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit\n", eps);
    fprintf(eps, "%d setlinewidth\n", giEpsMinLineWidth);
    fprintf(eps, "%3.2lf %3.2lf scale\n", s, s);
    fprintf(eps, "%3.2f %3.2f %3.2f setcolor\n", EpsRgbColors[0][0], EpsRgbColors[0][1],
            EpsRgbColors[0][2]);
    if (gfEpsUseBkClr) {
        // These stay in picture units, unlike the bounding box, because the scale line written
        // above already applies to them.
        const int top = int(PAGE_HEIGHT - r.top), bottom = int(PAGE_HEIGHT - r.bottom);
        const int left = int(r.left), right = int(r.right);
        fprintf(eps, "%d %d moveto %d %d lineto %d %d lineto %d %d lineto %d %d lineto fill\n",
                left, top, right, top, right, bottom, left, bottom, left, top);
    }
}

void ViewerWqmMeta::execcmdq(char a, char b) {
    if (a == 'M' && b == 'L') {
        // The number is read even when it is out of range, so that it is not left in the data to
        // be taken for something else.
        const int64_t n = readInteger();
        if (n >= 0 && n < 32) SetColor(table[n]);
        return;
    }
    if (a == 'T' && b == 'G') {
        bool ended = false;
        int64_t part[6] = {};
        // Reading stops at the end of the command, and parts not reached stay 0. The third number
        // picks the table entry; the last three and the entry's old value decide its new colour.
        for (int i = 0; i < 6 && !ended; ++i) part[i] = readInteger(true, &ended);
        if (part[2] >= 0 && part[2] < 32)
            table[part[2]] = wqmColourClass(part[3], part[4], part[5], table[part[2]]);
        return;
    }
    // The direct colours of the newer format have no place among the 16
    // colours here: their numbers (ZL a colour, ZR an index and a colour)
    // are read and passed over, so that they are not taken for lines.
    if (a == 'Z' && b == 'L') {
        readInteger();
        return;
    }
    if (a == 'Z' && b == 'R') {
        readInteger();
        readInteger();
        return;
    }
    CWqmMeta::execcmdq(a, b);
}

void ViewerWqmMeta::MoveAndDraw(int x1, int y1, int x2, int y2) {
    ++gdwVectorCnt;
    CWqmMeta::MoveAndDraw(x1, y1, x2, y2);
}

void ViewerWqmMeta::Draw(int x1, int y1, int x2, int y2) {
    ++gdwVectorCnt;
    CWqmMeta::Draw(x1, y1, x2, y2);
}

int ViewerWqmMeta::visibleIndex(int index) const {
    const int i = index >= 0 && index < 16 ? index : 0;
    // Only index 15 on background 15 changes, to 0; other indexes keep their colour on any
    // background.
    return i == WHITE && bgIndex == WHITE ? 0 : i;
}

void ViewerWqmMeta::SetColor(int c) {
    if (c == colour) return;
    colour = c >= 1 && c <= 15 ? c : 0;
    SetPen(colour);
    if (cvtflag == 3 && eps) {
        const double* rgb = EpsRgbColors[visibleIndex(colour)];
        // PostScript paints a path in the colour current at the stroke, so the stroke must come
        // before setcolor or earlier lines would take the new colour. It also ends the path, which
        // is why the pen position is cleared afterwards.
        if (gfEpsCvt2Blk)
            fputs("\nstroke 0.00 0.00 0.00 setcolor\n", eps);
        else
            fprintf(eps, "\nstroke %3.2f %3.2f %3.2f setcolor\n", rgb[0], rgb[1], rgb[2]);
    }
    ClearPenPos();
}

void ViewerWqmMeta::SetPenWidth(int w) {
    if (w == pixelWidth) return;
    pixelWidth = w;
    SetPen(colour);
    // With a minimum of 5, a width of 3 is written as 5 and a width of 8 stays 8.
    if (cvtflag == 3 && eps)
        fprintf(eps, " stroke %d setlinewidth ", std::max(w, giEpsMinLineWidth));
    ClearPenPos();
}

void ViewerWqmMeta::SetPen(int index) {
    const int* rgb = iIbmRgbColors[visibleIndex(index)];
    applyPen(QColor(rgb[0], rgb[1], rgb[2]));
}

void ViewerWqmMeta::DrawTextOrvik(char* text) {
    const size_t n = strlen(text);
    // Cuts the newline in the caller's own buffer, which must therefore be writable.
    if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
    // EPS conversion runs without a painter, so text is left out there.
    if (!painter) return;
    flushLines();
    QFont font(QString::fromUtf8(fontFamily));
    if (fontSize > 0) font.setPointSize(fontSize);
    // Bit 1 is bold and bit 2 italic, so 3 gives both.
    font.setWeight(textAttributes & 1 ? QFont::Bold : QFont::Normal);
    font.setItalic(textAttributes & 2);
    painter->save();
    painter->setFont(font);
    painter->drawText(textX, textY, QString::fromUtf8(text));
    painter->restore();
}
