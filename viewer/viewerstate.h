// The viewer's process-wide state (one viewer, one file at a time), its
// command-line language, the configuration file and the settings file.
#pragma once

#include "canvas/wqmfile.h"

#include <cstddef>

extern char gszVersion[10];
extern char gszFileVersion[10];
extern char gszWqmfileOrig[1024];
extern char gszWqmfileName[1024];
extern char gszCvtFilenameBase[1024];
extern char gszCvtFilename[1024];
extern char gszOssServerName[1024];
extern char gszCurrentWorkingDir[2048];
extern char gszCurdir[1024];
extern char gszExePath[1024];
extern char gszHomedir[1024];
extern char gszTmppath[1024];

// Pending commands: bit values of giCmdArg.
enum : unsigned { CMD_PRINT = 1, CMD_JPEG = 2, CMD_EPS = 4 };
extern unsigned giCmdArg;
extern bool gbCmdQuit;
// The status the program ends with when it quits after its commands: 1
// once a command of a batch run has failed.
extern int giExitStatus;
// Set while the commands of a message from the IDE's link run: the IDE's
// user is there to answer a message box, so only a -q makes them a batch run.
extern bool gbLinkCommands;
// A batch run (-q, or a print or conversion command pending on the
// program's own command line) has no one to click a message box: its errors
// go to standard error.
bool BatchMode();
// Reports a failed command of a batch run on standard error ("wqmview: "
// and the text) and makes the program's exit status 1.
void ReportBatchError(const char* text);
extern bool gbIsTempFile;
extern int giCmdPrintOrientation;
extern int giCmdPrintPapertype;
extern bool gfCmdlineWndpos;
extern Rect grWinPos;
extern unsigned char gbBkClrWhite;
extern int giExportQuality;
extern int gfEpsCvt2Blk;
extern int gfEpsUseBkClr;
extern double gdEpsCvtScale;
extern int giAutosave;
extern int giEpsMinLineWidth;
extern long gdwVectorCnt;

// Copies text into a buffer of `size` bytes, cut to fit and terminated.
void CopyText(char* buffer, size_t size, const char* text);

// Processes words[first..count-1] as options and file name; 0, or -1 after
// the usage box was shown (the words after "-?" are not processed).
int ProcessCmdline(int count, const char* const* words, int first);
// The configuration file from the home directory, else the program's
// directory: 0 when one was read, -1 when none could be opened.
int ReadCfgFile();
// The settings file in the home directory: 0, or -1 when it cannot be
// opened (or is too short to hold the settings).
int ReadSettingsFile();
int WriteSettingsFile();
// Shows the usage box modally.
void ShowUsage();
