/*
 * Loads a WQM file into one global buffer and decodes the numbers and colours in it, with helpers
 * for rectangles, file names and short texts. LoadWqmFile alone sets the buffer and its length,
 * and publishes them only after the header has matched. initGraphics must run before the pens and
 * EpsRgbColors are used, as it fills them from the colour table. The parsing helpers return how
 * many values they read, or a yes/no flag, and treat null text as nothing found.
 */
#include "canvas/wqmfile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Allocated with malloc and freed by the next LoadWqmFile, even one that fails, so pointers into
// it must not be kept across a load.
char* gpWqmmembuf = nullptr;
size_t gdwFilesize = 0;
int giPrtMinLineWidth = 2;
int gfPrtWht2Blk = 0;
// Read by MapColor: 1 turns every colour into 0, 2 sends it through gwLineClrMap, and other values
// leave it alone.
unsigned gdwLineClrFlag = 0;
unsigned short gwLineClrMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
double gdPageSizeX = 1.0, gdPageSizeY = 1.0;
int giPageX = 0, giPageY = 0;
const int iIbmRgbColors[16][3] = {{0, 0, 0},    {0, 0, 127},   {0, 127, 0},   {0, 127, 127},
                                  {127, 0, 0},  {127, 0, 127}, {127, 127, 0}, {127, 127, 127},
                                  {63, 63, 63}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                  {255, 0, 0},  {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
double EpsRgbColors[16][3];
QPen ghpenIbmClr[16];
QPen gdotpen;

namespace {
const char HEADER[16] = {0x1B, 'T',  'G', '1', '4', '0', '0', '0',
                         '0',  0x1B, 'T', 'G', '1', '4', '1', '0'};
} // namespace

void initGraphics() {
    for (int i = 0; i < 16; ++i) {
        const int r = iIbmRgbColors[i][0], g = iIbmRgbColors[i][1], b = iIbmRgbColors[i][2];
        const QColor c = r > 255 || g > 255 || b > 255 ? QColor() : QColor(r, g, b);
        ghpenIbmClr[i] = QPen(c, 1, Qt::SolidLine);
        // The same colours as fractions: 127 becomes about 0.498 and 255 becomes 1.
        EpsRgbColors[i][0] = r / 255.0;
        EpsRgbColors[i][1] = g / 255.0;
        EpsRgbColors[i][2] = b / 255.0;
    }
    gdotpen = QPen(Qt::black, 1, Qt::DotLine);
}

// Returns 0, or -1 with a text in message, which may be null but otherwise needs room for 64
// bytes. The old picture is dropped first, so after a failure none is loaded.
int LoadWqmFile(const char* path, char* message) {
    free(gpWqmmembuf);
    gpWqmmembuf = nullptr;
    gdwFilesize = 0;
    auto fail = [&](const char* text) {
        if (message) snprintf(message, 64, "%s", text);
        return -1;
    };
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return fail("Error opening file.");
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    rewind(f);
    // An empty file, or one whose size cannot be found, gets no buffer and is reported like one
    // that cannot be opened. The 32 spare bytes are zeroed after the data below, so a read
    // slightly past the end meets zeros.
    char* buffer = size > 0 ? static_cast<char*>(malloc(size_t(size) + 32)) : nullptr;
    const size_t got = buffer ? fread(buffer, 1, size_t(size), f) : 0;
    fclose(f);
    if (!buffer || got == 0) {
        free(buffer);
        return fail("Error opening file.");
    }
    if (!ValidateWqmHeader(buffer, got)) {
        free(buffer);
        return fail("File is not a recognized WQM graphic format.");
    }
    memset(buffer + got, 0, 32);
    gpWqmmembuf = buffer;
    // The bytes actually read count, not the size measured before.
    gdwFilesize = got;
    return 0;
}

bool ValidateWqmHeader(const char* data, size_t length) {
    return data && length >= sizeof HEADER && memcmp(data, HEADER, sizeof HEADER) == 0;
}

int64_t wqmAppendGroup(int64_t groups, int c) {
    // The value is groups * 16 and a low digit of up to 15.
    constexpr int64_t MAX_GROUPS = (INT32_MAX - 15) / 16;
    // Six more bits on a value above 2097151 would pass the limit, so it sticks at MAX_GROUPS,
    // 134217727. That times 16 plus 15 is exactly INT32_MAX.
    if (groups > MAX_GROUPS >> 6) return MAX_GROUPS;
    return std::min(MAX_GROUPS, (groups << 6) | (c & 63));
}

// Bytes from 0x40 up each add six bits; a byte from 0x20 to 0x3F adds the last four and ends the
// number, negative below 0x30. "A5" (0x41, 0x35) is 1 * 16 + 5 = 21, and "A%" (0x41, 0x25) is -21.
int64_t decodeq(const char* p, const char* end, const char** next) {
    int64_t groups = 0;
    bool any = false;
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x40) {
            groups = wqmAppendGroup(groups, c);
            any = true;
            ++p;
            continue;
        }
        // A control byte ends the number without being consumed: next points at it, and the groups
        // so far count with a low digit of 0.
        if (c < 0x20) break;
        ++p;
        const int64_t value = groups * 16 + (c & 15);
        if (next) *next = p;
        return c < 0x30 ? -value : value;
    }
    if (next) *next = p;
    return any ? groups * 16 : 0;
}

// The low 24 bits of the number after the second "ZR1" found from byte 100 on. Data that is too
// short or has fewer than two such marks gives 0xFFFFFF; a mark with no number after it gives 0.
int GetWqmBackGroundColor(const char* data, size_t length) {
    if (!data || length <= 100) return 0xFFFFFF;
    const char* end = data + length;
    auto find = [&](const char* from) -> const char* {
        for (const char* p = from; p + 3 <= end; ++p)
            if (p[0] == 'Z' && p[1] == 'R' && p[2] == '1') return p;
        return nullptr;
    };
    const char* first = find(data + 100);
    const char* second = first ? find(first + 3) : nullptr;
    if (!second) return 0xFFFFFF;
    const char* p = second + 3;
    if (p >= end || static_cast<unsigned char>(*p) < 0x20) return 0;
    return int(decodeq(p, end) & 0xFFFFFF);
}

int wqmColourClass(int64_t h, int64_t l, int64_t s, int previous) {
    // With little saturation the lightness alone decides and the hue is ignored.
    if (s <= 9) {
        if (l <= 9) return 0;
        if (l < 35) return 8;
        if (l < 80) return 7;
        if (l > 80) return 15;
        return previous; // lightness exactly 80 keeps the class
    }
    if (h < 15 || h >= 345) return 1;
    static const int byHue[11] = {13, 5, 12, 4, 6, 14, 10, 2, 11, 3, 9};
    // Steps of 30 from 15: hue 100 gives (100 - 15) / 30 = 2, class 12. The largest hue that gets
    // here, 344, gives index 10, the last entry.
    return byHue[(h - 15) / 30];
}

// Numbers outside 1 to 16 become 0. The change of 15 to 0 for printing comes before the map, so
// under flag 2 such a colour takes entry 0 of the map.
int MapColor(int number, bool printing) {
    int n;
    if (number >= 1 && number <= 16)
        n = printing && gfPrtWht2Blk && number == 15 ? 0 : number;
    else
        n = 0;
    if (gdwLineClrFlag == 1) return 0;
    // The map has entries 0 to 15, so 16 passes unmapped.
    if (gdwLineClrFlag == 2) return n < 16 ? gwLineClrMap[n] : n;
    return n;
}

void SetRect(Rect* r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    r->width = right - left;
    r->height = bottom - top;
}

void CopyRect(Rect* to, const Rect* from) {
    *to = *from;
}

// Narrows the edges to 32 bits and leaves out width and height.
void CopyRect(RECT* to, const Rect* from) {
    to->left = int32_t(from->left);
    to->top = int32_t(from->top);
    to->right = int32_t(from->right);
    to->bottom = int32_t(from->bottom);
}

void NormalizeRect(Rect* r) {
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

// Both edges move by the same amount, so width and height stay valid.
void MoveRect(Rect* r, int64_t dx, int64_t dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

namespace {
// The index of the last path separator at index 1 or later, or -1.
int lastSeparator(const char* name) {
    int found = -1;
    for (int i = 1; name[i]; ++i)
        if (name[i] == '/' || name[i] == ':' || name[i] == '\\') found = i;
    return found;
}
} // namespace

// Returns a pointer into name, not a copy: "dir/a.wqm" gives "a.wqm". A null or empty name comes
// back as it is.
const char* GetFilenameNoPath(const char* name) {
    if (!name || !name[0]) return name;
    const int i = lastSeparator(name);
    return i < 0 ? name : name + i + 1;
}

int FilenameHasPath(const char* name) {
    return name && name[0] && lastSeparator(name) >= 0;
}

void AppendFileExt(QString& name, const char* ext) {
    const QString e = QString::fromUtf8(ext);
    if (name.endsWith(e)) return;
    int slash = name.lastIndexOf('/');
    if (slash < 0) slash = name.lastIndexOf('\\');
    // Any dot in the last part counts as an extension: "plot.v2" is left alone, while "dir.d/plot"
    // gets ext, which must bring its own dot.
    if (name.mid(slash + 1).contains('.')) return;
    name += e;
}

void StripFileExt(char* name, const char* ext) {
    const size_t n = strlen(name), e = strlen(ext);
    // The name must be longer than the extension, so a file called just ".wqm" keeps its name.
    // Case matters.
    if (n > e && strcmp(name + n - e, ext) == 0) name[n - e] = '\0';
}

// Works in place: a name without a dot grows by four characters, so the buffer needs room for
// them.
void MakeMetafileName(char* name) {
    if (char* dot = strchr(name, '.')) *dot = '\0';
    strcat(name, ".emf");
}

QString GetTmpPath() {
    if (QFileInfo("/tmp").isDir()) return "/tmp";
    for (const char* var : {"TMP", "TEMP"})
        if (const char* v = getenv(var)) return QString::fromLocal8Bit(v);
    return ".";
}

QString GetHomeDir() {
    const char* home = getenv("HOME");
    return home ? QString::fromLocal8Bit(home) : QString("");
}

// Target first, then source; returns the bytes written or -1. The source is held in memory before
// the target is opened, so an unreadable source leaves the target untouched.
long copyFile(const char* target, const char* source) {
    FILE* in = fopen(source, "rb");
    if (!in) return -1;
    std::vector<char> data;
    try {
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
            data.insert(data.end(), chunk, chunk + n);
    } catch (const std::bad_alloc&) {
        fclose(in);
        return -1;
    }
    fclose(in);
    FILE* out = fopen(target, "w");
    if (!out) return -1;
    const size_t written = fwrite(data.data(), 1, data.size(), out);
    // fclose comes first in the test so that the file is closed even after a short write, and
    // because buffered data may fail only then.
    if (fclose(out) != 0 || written != data.size()) return -1;
    return long(written);
}

// The sign is copied first so that no comma can follow it. A comma goes before each digit with a
// multiple of three digits left: 1234567 has seven, so before the second and fifth, giving
// 1,234,567. A 64-bit long needs up to 27 bytes in out.
void FormatInteger(long value, char* out) {
    char digits[32];
    snprintf(digits, sizeof digits, "%ld", value);
    const char* d = digits;
    char* o = out;
    if (*d == '-') *o++ = *d++;
    const int n = int(strlen(d));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) *o++ = ',';
        *o++ = d[i];
    }
    *o = '\0';
}

namespace {
const char* skipSpace(const char* t) {
    while (t && *t && isspace(static_cast<unsigned char>(*t))) ++t;
    return t;
}
} // namespace

int GetIntYesNo(const char* text, int* value) {
    const char* t = skipSpace(text);
    const int yes = t && (*t == 'Y' || *t == 'y');
    if (value) *value = yes;
    return yes;
}

// Returns 2, or 0 with a and b untouched. The comma must follow the first number directly: "3, 4"
// is read and "3 ,4" is not. Text after the second number is ignored.
int GetIntPair(const char* text, int* a, int* b) {
    const char* t = skipSpace(text);
    if (!t) return 0;
    char* end;
    const long x = strtol(t, &end, 10);
    if (end == t || *end != ',') return 0;
    const char* second = end + 1;
    const long y = strtol(second, &end, 10);
    if (end == second) return 0;
    *a = int(x);
    *b = int(y);
    return 2;
}

// The same rules as GetIntPair, with both outputs written only once both numbers are read.
int GetDoublePair(const char* text, double* a, double* b) {
    const char* t = skipSpace(text);
    if (!t) return 0;
    char* end;
    const double x = strtod(t, &end);
    if (end == t || *end != ',') return 0;
    const char* second = end + 1;
    const double y = strtod(second, &end);
    if (end == second) return 0;
    *a = x;
    *b = y;
    return 2;
}

int GetDouble(const char* text, double* value) {
    const char* t = skipSpace(text);
    if (!t) return 0;
    char* end;
    const double x = strtod(t, &end);
    if (end == t) return 0;
    *value = x;
    return 1;
}
