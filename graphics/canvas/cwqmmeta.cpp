/*
 * Replays a recorded picture, a byte stream of pen moves and ESC commands, onto a QPainter.
 * DrawWqm sets up window, background and pen, then Wqm2Screen reads the bytes: coordinate bytes
 * gather until tekcodeq makes a point of them, and command letters go to execcmdq, which reads its
 * arguments from the same stream. Lines are queued and drawn together, so code that changes the
 * pen or paints something else must call flushLines first. With cvtflag 3 and an open eps file,
 * the lines are also written there as path commands. Without a painter the stream is still read,
 * but nothing is painted.
 */
#include "canvas/cwqmmeta.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// END lies outside the byte range 0 to 255, so no byte in the data can be mistaken for it.
enum : int { END = -1, NUL = 0x00, BEL = 0x07, ESC = 0x1B, GS = 0x1D };
// The stream counts y upwards and the painter downwards; subtracting from this height converts
// either way.
constexpr int PAGE_HEIGHT = 3120;
// A pen wider than this many picture units covers any picture; held there,
// twice it (a printer's pen) is still a width a pen can take.
constexpr double MAX_PEN_WIDTH = 16383;
// Text positions lie this far from the picture at most.
constexpr long MAX_POSITION = 1 << 20;
} // namespace

// The data is not copied and must outlive the object. Null data gives a null end too, so the first
// next() reports END.
CWqmMeta::CWqmMeta(const char* data, size_t length, QPainter* painter, QPrinter* printer,
                   double scale, int cvtflag)
    : begin(data), end(data ? data + length : nullptr), read(data), painter(painter),
      printer(printer), scale(scale), cvtflag(cvtflag) {
    drawingPen.setStyle(Qt::SolidLine);
    Init(scale);
}

// Puts the decoder back to its starting state but does not rewind the read position. Colour -1
// equals no real colour, so the next SetColor takes effect.
int CWqmMeta::Init(double s) {
    scale = s;
    highX = highY = lowY = extra = sixties = firstSixty = 0;
    move = false;
    pushed = -1;
    eps = nullptr;
    colour = -1;
    epsItems = 1;
    return -1;
}

int CWqmMeta::next() {
    if (pushed != -1) {
        const int c = pushed;
        pushed = -1;
        return c;
    }
    if (!read || read >= end) return END;
    // Without the cast a byte of 0xFF could become -1 and be taken for END.
    return static_cast<unsigned char>(*read++);
}

// zoom may be null, full may not. Reading starts at the present position.
int CWqmMeta::DrawWqm(Rect* zoom, Rect* full) {
    FindBackground();
    // Thin lines are drawn aliased (below); the caller's hint comes back at
    // the end.
    const bool smooth = painter && painter->testRenderHint(QPainter::Antialiasing);
    antialiased = smooth;
    if (painter) {
        painter->setPen(QPen(Qt::black));
        painter->setWindow(int(full->left), int(full->top), int(full->right - full->left),
                           int(full->bottom - full->top));
    }
    // A zoom rectangle replaces the window, so the same picture coordinates are spread over the
    // whole viewport.
    if (zoom && zoom->width > 0) {
        zoomed = true;
        if (painter)
            painter->setWindow(int(zoom->left), int(zoom->top), int(zoom->right - zoom->left),
                               int(zoom->bottom - zoom->top));
    }
    if (printer && painter) {
        const int rx = printer->logicalDpiX(), ry = printer->logicalDpiY();
        // The area is given in inches times the printer's resolution: at 300 dpi with both size
        // factors 1 it is 2700 by 2056 dots, starting 240 and 180 dots from giPageX and giPageY.
        painter->setViewport(int(giPageX + 0.8 * rx), int(giPageY + 0.6 * ry),
                             int(9.0 * rx * gdPageSizeX), int(6.855 * ry * gdPageSizeY));
    }
    if (painter) {
        const QColor bg = QColor::fromRgb(QRgb(background));
        painter->setBackground(QBrush(bg));
        painter->fillRect(QRect(int(full->left), int(full->top), int(full->right - full->left),
                                int(full->bottom - full->top)),
                          bg);
    }
    BeginPicture(zoom && zoom->width >= 1 ? *zoom : *full);
    // Both forced so that the pen is set once.
    pixelWidth = -1;
    SetPenWidth(0);
    colour = -1;
    SetColor(0);
    fontFamily[0] = '\0';
    fontSize = 0;
    textAttributes = 0;
    textAngle = 0;
    textX = textY = 0;
    Wqm2Screen();
    // moveto and lineto only build a path; this final stroke draws it, so it must follow the last
    // line.
    if (cvtflag == 3 && eps) {
        fputs("\nstroke\n", eps);
        fclose(eps);
        eps = nullptr;
    }
    if (painter) painter->setRenderHint(QPainter::Antialiasing, smooth);
    return 1;
}

// Must run before the first SetPen, which compares the colour with the background.
void CWqmMeta::FindBackground() {
    background = GetWqmBackGroundColor(begin, size_t(end - begin));
}

void CWqmMeta::BeginPicture(const Rect&) {}

int CWqmMeta::Wqm2Screen() {
    bool escape = false;
    char letters[2] = {};
    int count = 0;
    for (;;) {
        const int c = next();
        if (c == END || c == BEL || c == NUL || c == 0xFF) break;
        if (c == ESC) {
            // A new ESC ends the command before it: a single letter collected so far runs as a
            // one-letter command, and the ESC is pushed back to start the next.
            if (escape) {
                if (count == 1) execcmdq(letters[0], 0);
                escape = false;
                pushBack(c);
                continue;
            }
            escape = true;
            count = 0;
            sixties = 0;
            continue;
        }
        if (escape) {
            // GS also ends a one-letter command and keeps its own effect, making the next point a
            // move.
            if (c == GS) {
                if (count == 1) execcmdq(letters[0], 0);
                escape = false;
                move = true;
                continue;
            }
            const bool capital = c >= 'A' && c <= 'Z';
            if (count == 0) {
                if (!capital) {
                    escape = false; // ESC FF, ESC "%": ignored
                    continue;
                }
                letters[count++] = char(c);
                continue;
            }
            escape = false;
            execcmdq(letters[0], capital ? char(c) : 0);
            continue;
        }
        if (c == GS) {
            move = true;
            continue;
        }
        if (c < 0x20 || c > 0x7F) continue;
        // The range of a byte tells its part: 0x60 and up is low y, 0x20 to 0x3F a high part, 0x40
        // to 0x5F low x, which completes the point. A high part belongs to x once a low y has
        // come, and to y before that.
        if (c >= 0x60) {
            if (sixties == 0)
                firstSixty = lowY = c;
            else {
                // Two such bytes in a row mean that the first held the extra low bits. That shows
                // only when the second arrives, so the first was kept as low y until now.
                extra = firstSixty;
                lowY = c;
            }
            ++sixties;
        } else if (c < 0x40) {
            if (sixties > 0)
                highX = c;
            else
                highY = c;
        } else {
            tekcodeq(c);
        }
    }
    flushLines();
    return 1;
}

// Flushing at 4096 lines keeps the queue from growing with the picture.
void CWqmMeta::queueLine(int x1, int y1, int x2, int y2) {
    if (!painter) return;
    pendingLines.append(QLine(x1, y1, x2, y2));
    if (pendingLines.size() >= 4096) flushLines();
}

// Queued lines are drawn with the painter's present pen, so this must come before the pen changes.
void CWqmMeta::flushLines() {
    if (painter && !pendingLines.isEmpty()) painter->drawLines(pendingLines);
    pendingLines.clear();
}

// Each coordinate has 5 high bits, 5 low bits and 2 extra bits. With highX 0x21, lowX 0x42 and
// extra 0x61, x is 4 * (32 * 1 + 2) + 1 = 137. Parts not sent again keep their last value, so a
// stream may leave out unchanged ones.
void CWqmMeta::tekcodeq(int lowX) {
    const int x = 4 * (32 * (highX & 31) + (lowX & 31)) + (extra & 3);
    const int y = PAGE_HEIGHT - (4 * (32 * (highY & 31) + (lowY & 31)) + ((extra >> 2) & 3));
    sixties = 0;
    if (move) {
        move = false;
        curX = x;
        curY = y;
        return;
    }
    // A line that starts where the last one ended continues the path; otherwise the path has to
    // move first.
    if (curX == penX && curY == penY)
        Draw(curX, curY, x, y);
    else
        MoveAndDraw(curX, curY, x, y);
    curX = penX = x;
    curY = penY = y;
}

// Bytes from 0x40 up add leading groups; a byte from 0x20 to 0x3F ends the number with its low 4
// bits and the sign. So 0x35 alone is 5 and 0x25 is -5. ended is set only when the input breaks
// off, so the caller must initialise it.
int64_t CWqmMeta::readInteger(bool commaEnds, bool* ended) {
    int64_t groups = 0;
    bool any = false;
    for (;;) {
        const int c = next();
        if (c == END) {
            if (ended) *ended = true;
            return any ? groups * 16 : 0;
        }
        // A control byte is put back, as it may be the ESC of the next command; a comma is
        // consumed. Groups read so far count as if the last 4 bits were 0.
        if (c < 0x20 || (commaEnds && c == ',')) {
            if (c != ',') pushBack(c);
            if (ended) *ended = true;
            return any ? groups * 16 : 0;
        }
        if (c >= 0x40) {
            groups = wqmAppendGroup(groups, c);
            any = true;
            continue;
        }
        const int64_t value = groups * 16 + (c & 15);
        return c < 0x30 ? -value : value;
    }
}

// Passes over the arguments of a command that is not handled and leaves the control byte for
// Wqm2Screen.
void CWqmMeta::skipPrintable() {
    int c;
    while ((c = next()) != END && c >= 0x20) {
    }
    if (c != END) pushBack(c);
}

void CWqmMeta::getclrq(int index, const int64_t* hls) {
    // The index comes from the data, so anything outside the 16 entries is ignored.
    if (index < 0 || index > 15) return;
    colours[index] = unsigned(wqmColourClass(hls[0], hls[1], hls[2], int(colours[index])));
}

// b is 0 for a one-letter command. Commands with no effect here still read their arguments, since
// Wqm2Screen goes on where this stops and would take leftovers for coordinates.
void CWqmMeta::execcmdq(char a, char b) {
    switch (a) {
    case 'G':
        // Clamped while still a double, because a large number times scale may not fit an int.
        if (b == 'T')
            SetPenWidth(int(std::clamp(std::trunc(double(readInteger()) * scale), -MAX_PEN_WIDTH,
                                       MAX_PEN_WIDTH)));
        else
            SetPenWidth(0);
        return;
    case 'L':
        if (b == 'T') {
            const int64_t n = readInteger();
            for (int64_t i = 0; i < n && i < 80; ++i)
                if (next() == END) return;
        }
        return;
    case 'M': {
        const int n = b == 'C' ? 3 : b == 'R' ? 2 : 1;
        for (int i = 0; i < n; ++i) readInteger();
        return;
    }
    case 'R':
        if (b == 'A') {
            readInteger();
            readInteger();
        }
        return;
    case 'T':
        if (b == 'G') {
            bool ended = false;
            // Zeroed, so parts missing from a short command count as 0. part[2] is the colour
            // index and the next three are its values.
            int64_t part[6] = {};
            for (int i = 0; i < 6 && !ended; ++i) part[i] = readInteger(true, &ended);
            getclrq(int(part[2]), part + 3);
        } else {
            skipPrintable();
        }
        return;
    case 'Z':
        switch (b) {
        case 'A':
            textAttributes = int(readInteger());
            return;
        case 'C':
            zcValue = int(readInteger());
            return;
        case 'O':
            textAngle = int(readInteger());
            return;
        case 'S':
            fontSize = int(readInteger());
            return;
        case 'F':
            GetTextOrvik(fontFamily, sizeof fontFamily);
            return;
        case 'D': {
            char text[1024];
            GetTextOrvik(text, sizeof text);
            DrawTextOrvik(text);
            return;
        }
        case 'P':
            GetXYOrvik(&textX, &textY);
            return;
        case 'L':
            // The mask keeps 24 bits, so any number becomes a colour that cannot equal the -1 for
            // "none": -1 itself turns into 0xFFFFFF.
            SetColor(int(readInteger() & 0xFFFFFF));
            return;
        case 'R':
            readInteger();
            readInteger();
            return;
        default:
            return;
        }
    default:
        skipPrintable();
        return;
    }
}

// Text too long for the buffer is cut, but its bytes are still consumed up to the ESC. size must
// be at least 1 to hold the ending zero.
size_t CWqmMeta::GetTextOrvik(char* buffer, size_t size) {
    size_t n = 0;
    auto put = [&](int c) {
        if (n + 1 < size) buffer[n++] = char(c);
    };
    int c = next();
    while (c != END && c != ESC) {
        put(c);
        c = next();
    }
    if (c == ESC) pushBack(c);
    buffer[n] = '\0';
    return n;
}

void CWqmMeta::GetXYOrvik(int* x, int* y) {
    char text[65];
    size_t n = 0;
    int c = next();
    while (c != END && c != ESC && c != ';') {
        if (n + 1 < sizeof text) text[n++] = char(c);
        c = next();
    }
    text[n] = '\0';
    // A semicolon is turned into an ESC, so that in "ZP100,200;ZDabc" the letters after it are
    // read as the next command.
    if (c == ESC || c == ';') pushBack(ESC);
    // Two decimal numbers with a comma between; a number beyond what a text
    // position can be (a damaged file) is held at MAX_POSITION.
    char* comma = nullptr;
    const long px = strtol(text, &comma, 10);
    // Without two numbers and a comma the old position stays.
    if (comma == text || *comma != ',') return;
    char* rest = nullptr;
    const long py = strtol(comma + 1, &rest, 10);
    if (rest == comma + 1) return;
    *x = int(std::clamp(px, -MAX_POSITION, MAX_POSITION));
    *y = PAGE_HEIGHT - int(std::clamp(py, -MAX_POSITION, MAX_POSITION));
}

void CWqmMeta::DrawTextOrvik(char* text) {
    const size_t n = strlen(text);
    if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
    if (!painter) return;
    // Lines queued earlier must be painted before the text, and before the transform changes.
    flushLines();
    QFont font(QString::fromUtf8(fontFamily));
    if (fontSize > 0) font.setPointSize(fontSize);
    // Bit 1 of the attributes chooses weight 75, bold on Qt's older scale, over the normal 50; bit
    // 2 chooses italic.
    font.setWeight(textAttributes & 1 ? 75 : 50);
    font.setItalic(textAttributes & 2);
    painter->save();
    painter->setFont(font);
    // Moved first and rotated second, so the text turns about its own position.
    painter->translate(textX, textY);
    painter->rotate(textAngle);
    const QString s = QString::fromUtf8(text);
    const int width = QFontMetrics(font).horizontalAdvance(s);
    // Centres the text on textX: a width of 101 starts at -50. The baseline lies half a pen width
    // plus 2 units lower.
    painter->drawText(int(std::trunc(-width / 2.0)), int(std::trunc(pixelWidth / 2.0 + 2.0)), s);
    painter->restore();
}

// Starts a new line after every fourth item: the count begins at 1 and reaches 5 on the fourth
// call. eps must be open.
void CWqmMeta::epsItem() {
    if (++epsItems > 4) {
        fputc('\n', eps);
        epsItems = 1;
    }
}

void CWqmMeta::MoveAndDraw(int x1, int y1, int x2, int y2) {
    queueLine(x1, y1, x2, y2);
    if (cvtflag == 3 && eps) {
        // Undoes the flip made in tekcodeq, because y grows upwards in PostScript.
        fprintf(eps, "%d %d moveto %d %d lineto ", x1, PAGE_HEIGHT - y1, x2, PAGE_HEIGHT - y2);
        epsItem();
    }
}

// A lineto alone continues from the path's current point, so the previous line must have ended at
// x1, y1.
void CWqmMeta::Draw(int x1, int y1, int x2, int y2) {
    queueLine(x1, y1, x2, y2);
    if (cvtflag == 3 && eps) {
        fprintf(eps, "%d %d lineto ", x2, PAGE_HEIGHT - y2);
        epsItem();
    }
}

void CWqmMeta::SetColor(int c) {
    if (c == colour) return;
    colour = c;
    SetPen(c);
}

void CWqmMeta::SetPenWidth(int width) {
    if (width == pixelWidth) return;
    // Stored before SetPen, because applyPen reads the width from here.
    pixelWidth = width;
    SetPen(colour);
    ClearPenPos();
}

void CWqmMeta::SetPen(int c) {
    int rgb = c < 0 ? 0 : c;
    // White on a white background would not show, so it is drawn in black.
    if (rgb == 0xFFFFFF && background == 0xFFFFFF) rgb = 0;
    applyPen(QColor::fromRgb(QRgb(rgb)));
}

void CWqmMeta::applyPen(QColor rgb) {
    // Lines still queued belong to the old pen.
    flushLines();
    // A width of 6 gives 3 units on screen and, if giPrtMinLineWidth is no larger, 12 on a
    // printer. Negative widths end as 0.
    const int units =
        std::max(0, printer ? 2 * std::max(giPrtMinLineWidth, pixelWidth) : pixelWidth / 2);
    drawingPen.setColor(rgb);
    drawingPen.setStyle(Qt::SolidLine);
    if (!painter) {
        drawingPen.setWidth(units);
        return;
    }
    // The width in page units as device pixels (the page's window maps 4096
    // units onto a few hundred pixels, so a scaled pen of a unit or two would
    // be a fraction of a pixel wide), at least one pixel. Such one-pixel
    // lines are drawn aliased: smoothing would spread one that lies between
    // two pixel rows over both at half strength.
    const double perUnit = std::sqrt(std::abs(painter->combinedTransform().determinant()));
    const int pixels = std::max(1, int(std::lround(units * perUnit)));
    // A cosmetic pen ignores the painter's transform; without this the width, already in device
    // pixels, would be scaled a second time.
    drawingPen.setCosmetic(true);
    drawingPen.setWidth(pixels);
    painter->setRenderHint(QPainter::Antialiasing, antialiased && pixels > 1);
    painter->setPen(drawingPen);
}
