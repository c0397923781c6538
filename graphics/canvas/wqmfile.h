// Free functions and print settings around vector graphics files: loading
// a file into memory, the header check, the background colour search, the
// integer decoding, rectangles, file names and configuration values.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPen>

#include <cstddef>
#include <cstdint>

// A rectangle of six 64-bit integers; width and height as set by SetRect.
struct Rect {
    int64_t left, top, right, bottom, width, height;
};
// The four-field rectangle.
struct RECT {
    int32_t left, top, right, bottom;
};

// Data loaded by LoadWqmFile and its size in bytes.
extern char* gpWqmmembuf;
extern size_t gdwFilesize;
// Print settings: least printer pen width, white lines printed black, the
// line colour mode of MapColor and its map, page size factors and shifts.
extern int giPrtMinLineWidth;
extern int gfPrtWht2Blk;
extern unsigned gdwLineClrFlag;
extern unsigned short gwLineClrMap[16];
extern double gdPageSizeX, gdPageSizeY;
extern int giPageX, giPageY;
// The 16 colour numbers as 8-bit red, green, blue; as doubles 0..1; as pens.
extern const int iIbmRgbColors[16][3];
extern double EpsRgbColors[16][3];
extern QPen ghpenIbmClr[16];
extern QPen gdotpen;

// Fills the colour pens and the dotted pen.
void initGraphics();

// Loads a whole vector file into gpWqmmembuf (freeing what was loaded
// before). 0 on success; -1 with the message (at most 64 bytes with its
// terminator) otherwise.
int LoadWqmFile(const char* path, char* message);
// True when the data of `length` bytes begins with the 16-byte header.
bool ValidateWqmHeader(const char* data, size_t length);
// The background colour 0xRRGGBB: the integer after the second "ZR1" from
// offset 100; white without one.
int GetWqmBackGroundColor(const char* data, size_t length);
// One integer parameter at p (never reading at or past end); *next, when
// given, is set past its bytes. A parameter beyond the int range reads as
// the nearest value within it.
int64_t decodeq(const char* p, const char* end, const char** next = nullptr);
// The high groups of an integer parameter with the 6-bit group of byte c
// appended: they stop growing where the whole value would leave the int
// range, since a damaged file may run any number of groups together.
int64_t wqmAppendGroup(int64_t groups, int c);
// The colour class 0..15 of a colour-map entry in hue, lightness, saturation.
int wqmColourClass(int64_t h, int64_t l, int64_t s, int previous);
int MapColor(int colourNumber, bool printing);

void SetRect(Rect* r, int64_t left, int64_t top, int64_t right, int64_t bottom);
void CopyRect(Rect* to, const Rect* from);
void CopyRect(RECT* to, const Rect* from);
void NormalizeRect(Rect* r);
void MoveRect(Rect* r, int64_t dx, int64_t dy);

const char* GetFilenameNoPath(const char* name);
int FilenameHasPath(const char* name);
void AppendFileExt(QString& name, const char* ext);
void StripFileExt(char* name, const char* ext);
// Replaces everything from the first "." with ".emf"; `name` needs room
// for four more bytes.
void MakeMetafileName(char* name);
QString GetTmpPath();
QString GetHomeDir();
// Copies source into target; the byte count, or -1 when a file cannot be
// opened or memory runs out.
long copyFile(const char* target, const char* source);
// The number with "," between groups of three digits; `out` needs 32 bytes.
void FormatInteger(long value, char* out);

int GetIntYesNo(const char* text, int* value);
int GetIntPair(const char* text, int* a, int* b);
int GetDoublePair(const char* text, double* a, double* b);
int GetDouble(const char* text, double* value);
