/*
 * Holds the state the viewer's parts share and fills it from the command line, the configuration
 * file and the settings file. ProcessCmdline() has to run before ReadSettingsFile(), because a
 * window position given on the command line sets a flag that keeps the stored one from replacing
 * it. Both file readers look in gszHomedir, and ReadCfgFile() also in gszExePath, so these must be
 * set first. Readers and writers return 0 on success and -1 on failure.
 */
#include "viewerstate.h"

#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <cstring>

char gszVersion[10] = "1.0.1";
char gszFileVersion[10] = "1.0";
char gszWqmfileOrig[1024];
char gszWqmfileName[1024];
char gszCvtFilenameBase[1024];
char gszCvtFilename[1024];
char gszOssServerName[1024];
char gszCurrentWorkingDir[2048];
char gszCurdir[1024];
char gszExePath[1024];
char gszHomedir[1024];
char gszTmppath[1024];

// A set of CMD_ bits, one for each command still to run; DrawView::PostCmdargDone() clears them.
unsigned giCmdArg = 0;
bool gbCmdQuit = false;
int giExitStatus = 0;
bool gbIsTempFile = false;
int giCmdPrintOrientation = 0;
int giCmdPrintPapertype = 0;
bool gfCmdlineWndpos = false;
// The fields are left, top, right, bottom, width and height. They are redundant and must agree:
// 200 + 640 = 840 and 200 + 487 = 687.
Rect grWinPos = {200, 200, 840, 687, 640, 487};
unsigned char gbBkClrWhite = 1;
int giExportQuality = 10;
int gfEpsCvt2Blk = 0;
int gfEpsUseBkClr = 0;
double gdEpsCvtScale = 0.25;
int giAutosave = 0;
int giEpsMinLineWidth = 5;
long gdwVectorCnt = 0;

namespace {
// 10 bytes of version, 1 byte for the white background and six 8-byte window fields: 10 + 1 + 48 =
// 59.
constexpr size_t SETTINGS_SIZE = 59;

bool startsWith(const char* word, const char* option) {
    return strncmp(word, option, strlen(option)) == 0;
}

// Little-endian signed 64-bit fields of the settings file.
void putI64(unsigned char* p, int64_t v) {
    // Shifting the unsigned value keeps negative positions intact, and the result does not depend
    // on the machine's byte order: 258 is stored as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(uint64_t(v) >> (8 * i));
}
int64_t getI64(const unsigned char* p) {
    uint64_t v = 0;
    // Starts at the last byte, the highest one, so that each step moves the earlier bytes up.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return int64_t(v);
}
} // namespace

bool gbLinkCommands = false;

bool BatchMode() {
    // For commands that came over the link, pending work alone does not make a batch run; only the
    // quit option does.
    if (gbLinkCommands) return gbCmdQuit;
    return gbCmdQuit || giCmdArg != 0;
}

void ReportBatchError(const char* text) {
    fprintf(stderr, "wqmview: %s\n", text);
    fflush(stderr);
    // Only recorded here: the program goes on, and remaining commands still run.
    giExitStatus = 1;
}

void CopyText(char* buffer, size_t size, const char* text) {
    // The result is cut to size - 1 characters and always terminated, and a null text gives an
    // empty string. The text must not lie in the buffer itself, since snprintf does not allow
    // overlap.
    snprintf(buffer, size, "%s", text ? text : "");
}

void ShowUsage() {
    QMessageBox box(QMessageBox::NoIcon, "WQMVIEW Usage",
                    "wqmview wqmfile [-wp=x,y,wid,ht] [-p] [-po=orientation] [-?] [-h]\n\n"
                    "-wp=x,y,wid,ht:\twindow position\n"
                    "-p:\t\tprint graph\n"
                    "-q:\t\tquit after cmd processing is complete"
                    "-po=[l,p]:\tprint orientaton, l=landscape (default), p=portrait\n"
                    "[-?,-h]:\t\tprint this help\n",
                    QMessageBox::Ok, nullptr);
    box.exec();
}

// An option counts only at the start of a word: a file name such as
// "/data/run-plots/a.wqm" or a "-cwd=" folder holding "-p" stays what it is.
int ProcessCmdline(int count, const char* const* words, int first) {
    // Only these three start afresh on each call; the other options keep what an earlier call or
    // file set.
    gszWqmfileOrig[0] = '\0';
    gszCurrentWorkingDir[0] = '\0';
    gbIsTempFile = false;
    for (int i = first; i < count; ++i) {
        const char* w = words[i];
        if (startsWith(w, "-wp=")) {
            long left = grWinPos.left, top = grWinPos.top, width = grWinPos.width,
                 height = grWinPos.height;
            // Numbers left out keep their present values: "-wp=10,20" with the default size gives
            // right 650 and bottom 507.
            sscanf(w + 4, "%ld,%ld,%ld,%ld", &left, &top, &width, &height);
            grWinPos.left = left;
            grWinPos.top = top;
            grWinPos.width = width;
            grWinPos.height = height;
            grWinPos.right = left + width;
            grWinPos.bottom = top + height;
            gfCmdlineWndpos = true;
        } else if (startsWith(w, "-po=")) {
            // This option must be tested before "-p", which is a prefix of it and would start a
            // print instead.
            if (w[4] == 'p') giCmdPrintOrientation = 1;
        } else if (startsWith(w, "-p")) {
            giCmdArg |= CMD_PRINT;
        } else if (startsWith(w, "-c=")) {
            if (w[3] == '1')
                giCmdArg = CMD_JPEG;
            else if (w[3] == '2')
                giCmdArg = CMD_EPS;
        } else if (startsWith(w, "-cf=")) {
            CopyText(gszCvtFilenameBase, sizeof gszCvtFilenameBase, w + 4);
        } else if (startsWith(w, "-svrname=")) {
            CopyText(gszOssServerName, sizeof gszOssServerName, w + 9);
        } else if (startsWith(w, "-q")) {
            gbCmdQuit = true;
        } else if (startsWith(w, "-tmp")) {
            gbIsTempFile = true;
        } else if (startsWith(w, "-cwd=")) {
            CopyText(gszCurrentWorkingDir, sizeof gszCurrentWorkingDir, w + 5);
        } else if (startsWith(w, "-?")) {
            ShowUsage();
            return -1;
        } else {
            // When several words are not options, the last one is the file.
            CopyText(gszWqmfileOrig, sizeof gszWqmfileOrig, w);
        }
    }
    return 0;
}

int ReadCfgFile() {
    char path[2048];
    snprintf(path, sizeof path, "%s/wqmview.cfg", gszHomedir);
    FILE* f = fopen(path, "r");
    // The copy beside the program is read only when the home folder has none; the two are never
    // merged.
    if (!f) {
        snprintf(path, sizeof path, "%s/wqmview.cfg", gszExePath);
        f = fopen(path, "r");
    }
    if (!f) return -1;
    // The index of a key is its case number in the switch below, with autosave as the default
    // case, so both must change together.
    static const char* const keys[] = {
        "printer_min_linewidth",  "printer_page_shift", "printer_page_size",
        "printer_paper_type",     "export_quality",     "eps_cvt_lines_to_black",
        "eps_include_background", "eps_scalefactor",    "autosave"};
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        if (line[0] == '#') continue;
        int key = -1;
        // The key is searched anywhere in the line, and the first match in table order wins, so a
        // new key must not contain an older one.
        for (int k = 0; k < int(std::size(keys)) && key < 0; ++k)
            if (strstr(line, keys[k])) key = k;
        const char* eq = strchr(line, '=');
        if (key < 0 || !eq) continue;
        const char* v = eq + 1;
        double d;
        switch (key) {
        case 0:
            giPrtMinLineWidth = int(strtol(v, nullptr, 10));
            break;
        case 1:
            GetIntPair(v, &giPageX, &giPageY);
            break;
        case 2:
            GetDoublePair(v, &gdPageSizeX, &gdPageSizeY);
            break;
        case 3:
            giCmdPrintPapertype = int(strtol(v, nullptr, 10));
            break;
        case 4:
            giExportQuality = int(strtol(v, nullptr, 10));
            break;
        case 5:
            GetIntYesNo(v, &gfEpsCvt2Blk);
            break;
        case 6:
            GetIntYesNo(v, &gfEpsUseBkClr);
            break;
        case 7:
            // The scale changes only when the text parses as a number; d has no value otherwise.
            if (GetDouble(v, &d)) gdEpsCvtScale = d;
            break;
        default:
            GetIntYesNo(v, &giAutosave);
            break;
        }
    }
    fclose(f);
    return 0;
}

int ReadSettingsFile() {
    char path[2048];
    snprintf(path, sizeof path, "%s/.wqmviewsettings", gszHomedir);
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    unsigned char data[SETTINGS_SIZE];
    const size_t got = fread(data, 1, sizeof data, f);
    fclose(f);
    // A short file would leave the rectangle half read: the defaults hold.
    if (got < SETTINGS_SIZE) return -1;
    memcpy(gszFileVersion, data, 10);
    // The stored field may fill all 10 bytes, so the terminator is set by hand.
    gszFileVersion[9] = '\0';
    gbBkClrWhite = data[10] ? 1 : 0;
    if (!gfCmdlineWndpos) {
        // The order must match that in WriteSettingsFile(); the fields start at bytes 11, 19, 27,
        // 35, 43 and 51.
        int64_t* fields[] = {&grWinPos.left,   &grWinPos.top,   &grWinPos.right,
                             &grWinPos.bottom, &grWinPos.width, &grWinPos.height};
        for (int i = 0; i < 6; ++i) *fields[i] = getI64(data + 11 + 8 * i);
    }
    return 0;
}

int WriteSettingsFile() {
    char path[2048];
    snprintf(path, sizeof path, "%s/.wqmviewsettings", gszHomedir);
    unsigned char data[SETTINGS_SIZE] = {};
    // Copies the text without its terminator and leaves the rest of the field zero.
    memcpy(data, gszFileVersion, strnlen(gszFileVersion, 10));
    data[10] = gbBkClrWhite;
    const int64_t fields[] = {grWinPos.left,   grWinPos.top,   grWinPos.right,
                              grWinPos.bottom, grWinPos.width, grWinPos.height};
    for (int i = 0; i < 6; ++i) putI64(data + 11 + 8 * i, fields[i]);
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    const bool ok = fwrite(data, 1, sizeof data, f) == sizeof data;
    // Buffered data may reach the disk only on closing, so a failed fclose counts as a failed
    // save. It stands first in the test so that the file is closed even after a short write.
    return fclose(f) == 0 && ok ? 0 : -1;
}
