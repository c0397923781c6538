// The viewer's own drawing rules over the canvas renderer: an indexed
// 16-colour palette, the background colour from the picture's "RA1" escape,
// line colours from a 32-entry colour table, unrotated text, a count of the
// segments drawn, and the EPS text of conversion mode 3 with its header and
// colour and width lines.
#pragma once

#include "canvas/cwqmmeta.h"

class ViewerWqmMeta : public CWqmMeta {
  public:
    ViewerWqmMeta(const char* data, size_t length, QPainter* painter, QPrinter* printer,
                  double scale, int cvtflag);

    // The palette index of the background: 15 (white) with the white
    // background setting on, else the one the picture's escape selects.
    int backgroundIndex() const { return bgIndex; }
    const int* lineColourTable() const { return table; }

  protected:
    void FindBackground() override;
    void BeginPicture(const Rect& picture) override;
    void execcmdq(char first, char second) override;
    void MoveAndDraw(int x1, int y1, int x2, int y2) override;
    void Draw(int x1, int y1, int x2, int y2) override;
    void SetColor(int colour) override;
    void SetPenWidth(int width) override;
    void SetPen(int colour) override;
    void DrawTextOrvik(char* text) override;

  private:
    // The palette entry a line of `index` is drawn with: white lines on the
    // white background are black.
    int visibleIndex(int index) const;

    int bgIndex = 15;
    int table[32] = {};
};

// The palette index that the character after the background escape selects;
// 15 (white) for a character the table lacks.
int ViewerBackgroundIndex(char c);
// The background index of a picture of `length` bytes: the character after
// the second "RA1" found from byte 100 on; 15 when there is none.
int ViewerFindBackground(const char* data, size_t length);
