// The viewer's command-line words, its configuration file and its settings
// file, against the values the words and files are defined to give.
#include "viewerstate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The parser and the file readers work on globals that keep their values from one test to the
// next, so tests start here. The rectangle (200, 200, 840, 687) is 640 wide and 487 high, numbers
// that later checks count on. The working folder is not reset here, as ProcessCmdline() clears it
// itself.
void resetState() {
    giCmdArg = 0;
    gbCmdQuit = false;
    gbIsTempFile = false;
    giCmdPrintOrientation = 0;
    giCmdPrintPapertype = 0;
    gfCmdlineWndpos = false;
    SetRect(&grWinPos, 200, 200, 840, 687);
    gbBkClrWhite = 1;
    gszCvtFilenameBase[0] = gszOssServerName[0] = gszWqmfileOrig[0] = '\0';
    giPrtMinLineWidth = 2;
    giPageX = giPageY = 0;
    gdPageSizeX = gdPageSizeY = 1.0;
    giExportQuality = 10;
    gfEpsCvt2Blk = gfEpsUseBkClr = giAutosave = 0;
    gdEpsCvtScale = 0.25;
}

// No program name is put in front: the word at index 0 is already an argument. The pointers refer
// to the strings in `words`, which live until this function returns.
int run(std::vector<std::string> words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return ProcessCmdline(int(argv.size()), argv.data(), 0);
}

struct Scratch {
    fs::path dir;
    Scratch() {
        // mkdtemp() writes the final name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/viewer_state_XXXXXX";
        dir = mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) const {
        // Binary mode and a std::string keep zero bytes and line ends as given, which the settings
        // tests need.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

struct WordsCase {
    std::vector<std::string> words;
    std::string file;
    unsigned commands;
    int orientation;
};
} // namespace

TEST(ViewerCommandLine, WordsGiveFileAndPendingCommands) {
    // Some rows show what is left alone: an unknown number in -c=3 keeps the set made by -c=1, and
    // -po=l does not undo an earlier -po=p. The file and folder names contain "-p" and "-q" so
    // that a search for options anywhere in a word would fail here.
    const WordsCase cases[] = {
        // -c= replaces the set: a -p before it is dropped, one after it kept.
        {{"a.wqm", "-p", "-c=1"}, "a.wqm", CMD_JPEG, 0},
        {{"a.wqm", "-c=1", "-p"}, "a.wqm", CMD_JPEG | CMD_PRINT, 0},
        {{"-c=2", "a.wqm"}, "a.wqm", CMD_EPS, 0},
        {{"-c=1", "-c=3"}, "", CMD_JPEG, 0},
        // Only the fifth character of -po= decides.
        {{"-po=p", "-po=l"}, "", 0, 1},
        {{"-po=portrait"}, "", 0, 1},
        {{"-po=l"}, "", 0, 0},
        // The last file name wins; -h has no meaning of its own.
        {{"a.wqm", "b.wqm"}, "b.wqm", 0, 0},
        {{"-h"}, "-h", 0, 0},
        // An option text inside a file name or a folder is not an option.
        {{"/data/run-plots/a.wqm"}, "/data/run-plots/a.wqm", 0, 0},
        {{"-cwd=/home/u/run-plots", "b.wqm"}, "b.wqm", 0, 0},
        {{"x-q.wqm"}, "x-q.wqm", 0, 0},
    };
    for (const WordsCase& c : cases) {
        // Commands and orientation add up across calls, so without a reset a row would inherit the
        // results of the row before it.
        resetState();
        SCOPED_TRACE(c.words.front());
        EXPECT_EQ(run(c.words), 0);
        EXPECT_STREQ(gszWqmfileOrig, c.file.c_str());
        EXPECT_EQ(giCmdArg, c.commands);
        EXPECT_EQ(giCmdPrintOrientation, c.orientation);
        EXPECT_FALSE(gbCmdQuit);
    }
}

TEST(ViewerCommandLine, ValueWordsAndStateKeptAcrossCalls) {
    resetState();
    EXPECT_EQ(run({"-cf=out", "-svrname=ide-7", "-q", "-tmp", "-cwd=/w/run-plots", "-p", "f.wqm"}),
              0);
    EXPECT_STREQ(gszCvtFilenameBase, "out");
    EXPECT_STREQ(gszOssServerName, "ide-7");
    EXPECT_STREQ(gszCurrentWorkingDir, "/w/run-plots");
    EXPECT_TRUE(gbCmdQuit);
    EXPECT_TRUE(gbIsTempFile);
    EXPECT_EQ(giCmdArg, CMD_PRINT);
    // A second line clears the file, the folder and the temporary mark and
    // keeps the rest.
    EXPECT_EQ(run({"-po=p"}), 0);
    EXPECT_STREQ(gszWqmfileOrig, "");
    EXPECT_STREQ(gszCurrentWorkingDir, "");
    EXPECT_FALSE(gbIsTempFile);
    EXPECT_TRUE(gbCmdQuit);
    EXPECT_EQ(giCmdArg, CMD_PRINT);
    EXPECT_STREQ(gszCvtFilenameBase, "out");
    // A value longer than its buffer is cut to fit.
    EXPECT_EQ(run({"-cf=" + std::string(3000, 'n')}), 0);
    // One byte of the buffer is kept for the closing zero. The 3000 characters are meant to exceed
    // the buffer, as otherwise nothing would be cut.
    EXPECT_EQ(strlen(gszCvtFilenameBase), sizeof gszCvtFilenameBase - 1);
}

TEST(ViewerCommandLine, WindowPosition) {
    resetState();
    // The four numbers are left, top, width and height, not two corners: right becomes 10 + 800 =
    // 810 and bottom 20 + 600 = 620.
    EXPECT_EQ(run({"-wp=10,20,800,600"}), 0);
    EXPECT_TRUE(gfCmdlineWndpos);
    const int64_t full[] = {10, 20, 810, 620, 800, 600};
    const int64_t got[] = {grWinPos.left,   grWinPos.top,   grWinPos.right,
                           grWinPos.bottom, grWinPos.width, grWinPos.height};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], full[i]) << i;
    // Values not given keep their old values.
    resetState();
    EXPECT_EQ(run({"-wp=5,6"}), 0);
    EXPECT_EQ(grWinPos.left, 5);
    EXPECT_EQ(grWinPos.top, 6);
    // The old width and height are what is kept, so the far edges move along with the corner: 645
    // and 493.
    EXPECT_EQ(grWinPos.right, 5 + 640);
    EXPECT_EQ(grWinPos.bottom, 6 + 487);
}

TEST(ViewerConfiguration, KeysValuesAndComments) {
    resetState();
    // The program folder stays empty, so the values read below can come only from the home folder.
    Scratch home, exe;
    home.write("wqmview.cfg", "#export_quality = 3\n"
                              "  # autosave = yes\n"
                              "export_quality = 7\n"
                              "printer_min_linewidth = 3 = 4\n"
                              "printer_page_shift = 10, -20\n"
                              "printer_page_size = 1.5, 0.5\n"
                              "printer_paper_type=2\n"
                              "eps_include_background = Yes\n"
                              "eps_cvt_lines_to_black no\n"
                              "eps_scalefactor=0.5\n"
                              "autosave and export_quality = 4\n"
                              "unknown = 9\n");
    CopyText(gszHomedir, sizeof gszHomedir, home.dir.c_str());
    CopyText(gszExePath, sizeof gszExePath, exe.dir.c_str());
    EXPECT_EQ(ReadCfgFile(), 0);
    EXPECT_EQ(giAutosave, 1);      // "#" only in the first column marks a comment
    EXPECT_EQ(giExportQuality, 4); // the key earlier in the table decides a line
    // Reading stops at the second "=", so "3 = 4" gives 3.
    EXPECT_EQ(giPrtMinLineWidth, 3);
    EXPECT_EQ(giPageX, 10);
    EXPECT_EQ(giPageY, -20);
    EXPECT_DOUBLE_EQ(gdPageSizeX, 1.5);
    EXPECT_DOUBLE_EQ(gdPageSizeY, 0.5);
    EXPECT_EQ(giCmdPrintPapertype, 2);
    EXPECT_EQ(gfEpsUseBkClr, 1);
    // The reset value is 0 as well, so this shows only that the line without "=" does not switch
    // the option on.
    EXPECT_EQ(gfEpsCvt2Blk, 0);
    EXPECT_DOUBLE_EQ(gdEpsCvtScale, 0.5);
}

TEST(ViewerConfiguration, ProgramFolderThenNone) {
    resetState();
    Scratch home, exe;
    exe.write("wqmview.cfg", "export_quality = 6\n");
    CopyText(gszHomedir, sizeof gszHomedir, home.dir.c_str());
    CopyText(gszExePath, sizeof gszExePath, exe.dir.c_str());
    // The home folder has no configuration file, so the one in the program folder is used.
    EXPECT_EQ(ReadCfgFile(), 0);
    EXPECT_EQ(giExportQuality, 6);
    fs::remove(exe.dir / "wqmview.cfg");
    // Set away from the 6 read before, so that the last check can tell an untouched value from a
    // stale one.
    giExportQuality = 10;
    EXPECT_EQ(ReadCfgFile(), -1);
    EXPECT_EQ(giExportQuality, 10);
}

TEST(ViewerSettings, WrittenLayoutAndReadBack) {
    resetState();
    Scratch home;
    CopyText(gszHomedir, sizeof gszHomedir, home.dir.c_str());
    // The values are chosen for the byte checks: -5 shows the sign carried through eight bytes,
    // and 0x1234567 has a different value in each of its low four bytes, which fixes their order.
    SetRect(&grWinPos, -5, 300, 1000, 0x1234567);
    gbBkClrWhite = 0;
    ASSERT_EQ(WriteSettingsFile(), 0);
    std::ifstream in(home.dir / ".wqmviewsettings", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Ten bytes of version text padded with zeros, one flag byte and six 8-byte numbers: 10 + 1 +
    // 48 = 59. The numbers start at offset 11 in the order left, top, right, bottom, width,
    // height, so bottom lies at 11 + 3 * 8 = 35.
    ASSERT_EQ(bytes.size(), 59u);
    // The explicit length is needed, as a string built from the literal alone would end at its
    // first zero byte.
    EXPECT_EQ(bytes.substr(0, 10), std::string("1.0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(bytes[10], '\0');
    // left -5: two's complement, least significant byte first.
    EXPECT_EQ(bytes.substr(11, 8), std::string("\xfb\xff\xff\xff\xff\xff\xff\xff", 8));
    EXPECT_EQ(bytes.substr(35, 8), std::string("\x67\x45\x23\x01\0\0\0\0", 8)); // bottom
    EXPECT_EQ(bytes.substr(43, 8), std::string("\xed\x03\0\0\0\0\0\0", 8));     // width 1005

    // Puts back a flag of 1 and the default rectangle, so the values checked next must come from
    // the file.
    resetState();
    ASSERT_EQ(ReadSettingsFile(), 0);
    EXPECT_EQ(gbBkClrWhite, 0);
    EXPECT_EQ(grWinPos.left, -5);
    EXPECT_EQ(grWinPos.bottom, 0x1234567);
    EXPECT_EQ(grWinPos.height, 0x1234567 - 300);

    // With -wp= given the rectangle stays, the flag is still read.
    resetState();
    EXPECT_EQ(run({"-wp=10,20,800,600"}), 0);
    ASSERT_EQ(ReadSettingsFile(), 0);
    EXPECT_EQ(gbBkClrWhite, 0);
    EXPECT_EQ(grWinPos.left, 10);
    EXPECT_EQ(grWinPos.width, 800);
}

TEST(ViewerSettings, ShortOrMissingFileKeepsDefaults) {
    resetState();
    Scratch home;
    CopyText(gszHomedir, sizeof gszHomedir, home.dir.c_str());
    EXPECT_EQ(ReadSettingsFile(), -1);
    // The 13 bytes hold the version, a flag of 0 and just two bytes of the first number. The flag
    // is readable, yet it must stay 1 below: a file that is cut short changes none of the values
    // checked here.
    home.write(".wqmviewsettings", std::string("1.0\0\0\0\0\0\0\0\0\x09\x09", 13));
    EXPECT_EQ(ReadSettingsFile(), -1);
    EXPECT_EQ(gbBkClrWhite, 1);
    EXPECT_EQ(grWinPos.left, 200);
    EXPECT_EQ(grWinPos.right, 840);
    EXPECT_EQ(grWinPos.height, 487);
}
