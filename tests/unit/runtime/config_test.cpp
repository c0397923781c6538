// The configuration file: settings from keys, errors that stop workspace
// creation, a missing file, and the splitting of its lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config.h"
#include "enorvik.h"
#include "runtime_env.h"

namespace {
// The Config tests go through workspace creation: a text is written as the configuration file,
// ORVIK_NewWorkspace reads it, and the test inspects the resulting WorkspaceInfo, the process-wide
// settings or the thread's error number. A refused value leaves creation successful, keeps the
// earlier setting and sends a message to the error hook, whereas a broken $(...) reference makes
// creation return null. The ConfigLine tests need no workspace and call the key splitter, the
// on/off test and the line reader directly.
thread_local std::string t_messages;
// Appends instead of replacing, so several messages from one creation can be searched together.
void capture(const char* text) {
    t_messages += text;
}

// The expected tmp_path when the configured directory does not exist or resolves to the working
// directory; the setting ends in a slash, so this does too.
std::string cwd_slash() {
    char buf[PATH_MAX];
    return std::string(getcwd(buf, sizeof buf)) + "/";
}

class Config : public ::testing::Test {
  protected:
    // The variables feed the $(...) cases: one plain value, one that itself contains a reference,
    // one that refers to itself and so never finishes expanding, and one guaranteed to be unset.
    // No workspace is made here because each case needs its own configuration first.
    void SetUp() override {
        rt::quiet_process();
        setenv("ORVIK_T_HOME", "/u/tester", 1);
        setenv("ORVIK_T_NESTED", "$(ORVIK_T_HOME)/deep", 1);
        setenv("ORVIK_T_LOOP", "x$(ORVIK_T_LOOP)", 1);
        unsetenv("ORVIK_T_UNDEFINED");
        t_messages.clear();
        set_error_hook(capture);
    }
    void TearDown() override { set_error_hook(nullptr); }
};

struct CfgCase {
    const char* name;
    std::string text;
    std::function<void(const WorkspaceInfo_struct&)> check;
    // Null means more than "not checked": the case then requires that the hook received nothing at
    // all.
    const char* message = nullptr; // a text the error-output hook must have received
};

TEST_F(Config, SettingsFromKeys) {
    // Process-wide settings are read through this one reference after each creation and are not
    // part of the workspace. That is why the cases refusing outwidth, gui_working_dir or
    // prompt_hist_num first set a valid value in the same text: the expected result then does not
    // depend on an earlier case.
    const ProcessSettings& ps = process_settings();
    const std::vector<CfgCase> cases = {
        {"defaults", "",
         [](const WorkspaceInfo_struct& w) {
             // The stored size is one more than the key's number: MAXGLOBALS 100 in the next case
             // gives 101.
             EXPECT_EQ(w.maxglobals, 1501);
             // Four slots are added to the key's number, as maxlocals 100 giving 104 shows further
             // down.
             EXPECT_EQ(w.local_slot_limit, 2004);
             EXPECT_EQ(w.printer_width, 80);
             EXPECT_EQ(w.screen_on, 1);
             EXPECT_EQ(w.user_lib, 1);
             EXPECT_EQ(w.file_permissions, 0666u);
             EXPECT_EQ(w.dat_fmt_version, 96);
             EXPECT_EQ(w.coreleft_bytes, 1000000);
             EXPECT_EQ(w.maxdeclet, 2000000);
             EXPECT_EQ(w.df_lru_cache_size, 1024);
             EXPECT_STREQ(w.alt_editor, "vi");
             EXPECT_STREQ(w.spool_command, "/bin/lp -c $file");
             EXPECT_EQ(w.matrix_format, 0x08104482u);
             EXPECT_EQ(w.string_format, 0x101004C2u);
             EXPECT_EQ(w.string_array_format, 0x101004C2u);
             EXPECT_STREQ(w.missing_value_text, ".");
             EXPECT_STREQ(w.imaginary_unit, "i");
             EXPECT_EQ(w.signed_zeros, 1);
             EXPECT_EQ(w.autoload, 0);
             EXPECT_EQ(w.make, 1);
             EXPECT_EQ(w.src_path, nullptr);
         }},
        {"capital key, blanks only", "MAXGLOBALS 100\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.maxglobals, 101); }},
        {"several '=' and trailing blanks kept", "alt_editor==  = emacs -nw  \n",
         [](const WorkspaceInfo_struct& w) { EXPECT_STREQ(w.alt_editor, "emacs -nw  "); }},
        {"lpwidth -1 refused", "lpwidth = -1\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.printer_width, 80); },
         "Invalid value for 'lpwidth' in configuration file, ignored.\n"},
        {"lpwidth 300 refused", "lpwidth = 300\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.printer_width, 80); },
         "Invalid value for 'lpwidth' in configuration file, ignored.\n"},
        {"lpwidth 256 taken", "lpwidth = 256\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.printer_width, 256); }},
        {"outwidth is process-wide", "outwidth = 100\n",
         [&](const WorkspaceInfo_struct&) { EXPECT_EQ(ps.outwidth, 100); }},
        {"outwidth 257 refused", "outwidth = 100\noutwidth = 257\n",
         [&](const WorkspaceInfo_struct&) { EXPECT_EQ(ps.outwidth, 100); },
         "Invalid value for 'outwidth' in configuration file, ignored.\n"},
        {"path list with reference, backslashes and comment",
         "ORVIKDIR = /opt/orv\nsrc_path = $(ORVIK_T_HOME)/src;c:\\dir\\two   # comment\n",
         [](const WorkspaceInfo_struct& w) {
             // A null path must end the check here, since the string comparisons below need real
             // text.
             ASSERT_NE(w.src_path, nullptr);
             EXPECT_STREQ(w.src_path, "/u/tester/src;c:/dir/two");
             // An element starting with "/" stays as it is. Here c:/dir/two does not, so it counts
             // as relative and is placed under the engine directory, while src_path itself keeps
             // the text without that prefix.
             EXPECT_STREQ(w.src_path_effective, "/u/tester/src;/opt/orv/c:/dir/two");
             EXPECT_STREQ(w.engine_dir, "/opt/orv/");
         }},
        {"empty src_path empties the list", "src_path = /a;/b\nsrc_path =\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.src_path, nullptr); }},
        {"extra_lib_path", "extra_lib_path = /x;/y\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_STREQ(w.extra_lib_path, "/x;/y"); }},
        {"references inside references", "lib_path = $(ORVIK_T_NESTED)\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_STREQ(w.lib_path, "/u/tester/deep"); }},
        {"escaped reference stays, without its backslash", "lib_path = /a/\\$(ORVIK_T_HOME)\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_STREQ(w.lib_path, "/a/$(ORVIK_T_HOME)"); }},
        {"escaped reference in a text", "unix_shell = a\\$(ORVIK_T_HOME)\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_STREQ(w.unix_shell, "a$(ORVIK_T_HOME)"); }},
        {"escaped $file of the spool command",
         "unix_spooler_cmd = cat \\$file > \\$(ORVIK_T_HOME)/\\$HOME.$(ORVIK_T_HOME)\n",
         [](const WorkspaceInfo_struct& w) {
             // A backslash before $ is dropped and what follows stays literal, so $file,
             // $(ORVIK_T_HOME) and $HOME survive. The last reference has no backslash and becomes
             // /u/tester, right after the literal dot.
             EXPECT_STREQ(w.spool_command, "cat $file > $(ORVIK_T_HOME)/$HOME./u/tester");
         }},
        {"ORVIKDIR and PACKAGEDIR references",
         "src_path = $(ORVIKDIR)/src\nPACKAGEDIR = c:\\pk\nsave_path = $(PACKAGEDIR)/save\n"
         "ORVIKDIR=/opt/orv/\n",
         [](const WorkspaceInfo_struct& w) {
             // ORVIKDIR is set on the last line of the text, yet the reference on the first line
             // finds it, so references cannot be resolved line by line as the file is read. The
             // value's trailing slash does not produce a double slash before src.
             EXPECT_STREQ(w.src_path, "/opt/orv/src");
             EXPECT_STREQ(w.package_dir, "c:/pk");
             EXPECT_STREQ(w.save_path, "c:/pk/save");
         }},
        {"continuation over three lines", "unix_shell = /bin/\\\nba\\\nsh\nlpwidth 90\n",
         [](const WorkspaceInfo_struct& w) {
             // The three pieces join with nothing between them, and the line after the last piece
             // is again a key of its own.
             EXPECT_STREQ(w.unix_shell, "/bin/bash");
             EXPECT_EQ(w.printer_width, 90);
         }},
        {"tmp_path that does not exist", "tmp_path = /no/such/dir/anywhere\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.tmp_path, cwd_slash()); }},
        {"tmp_path made absolute", "tmp_path = cfg." + std::to_string(getpid()) + "/../",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.tmp_path, cwd_slash()); }},
        {"dat_fmt_version", "dat_fmt_version = v92\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.dat_fmt_version, 92); }},
        {"dat_fmt_version skips its first character", "dat_fmt_version = 92\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.dat_fmt_version, 96); }},
        {"on/off words", "screen = month\ntranslator = none\nuser_lib = ON\nline_numbers yes\n",
         [](const WorkspaceInfo_struct& w) {
             // A value is on when it contains lowercase "on" anywhere, so month and none switch
             // on, while ON and yes switch off.
             EXPECT_EQ(w.screen_on, 1);
             EXPECT_EQ(w.translator, 1);
             EXPECT_EQ(w.user_lib, 0);
             EXPECT_EQ(w.line_numbers, 0);
         }},
        {"autoload with autodelete", "autoload on\nautodelete on\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.autoload, 1); }},
        {"autoload without autodelete", "autoload on\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.autoload, 2); }},
        {"compiler_trace words", "compiler_trace = symbol\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.compiler_trace, 3); }},
        {"compiler_trace unknown word", "compiler_trace = file\ncompiler_trace = loud\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.compiler_trace, 1); },
         "Invalid value for 'compiler_trace' in configuration file, ignored.\n"},
        {"gui_working_dir", "gui_working_dir = cwd\n",
         [&](const WorkspaceInfo_struct&) { EXPECT_EQ(ps.gui_working_dir, 1); }},
        {"gui_working_dir unknown word", "gui_working_dir = cwd\ngui_working_dir = here\n",
         [&](const WorkspaceInfo_struct&) { EXPECT_EQ(ps.gui_working_dir, 1); },
         "Invalid value for 'gui_working_dir' in configuration file, set to 'cwd' or 'last'.\n"},
        {"numbers and their units",
         "cache_size 64\nfile_permissions 0640\ncoreleft_val 2.5\nmaxdeclet 10\nmaxlocals 100\n"
         "crout_tol 1e-9\nmaxproclocals 7\ndf_lru_cache_size 16\nprompt_hist_num 12\n",
         [&](const WorkspaceInfo_struct& w) {
             // The key's 64 becomes 64 * 1024 / 8 = 8192 elements.
             EXPECT_EQ(ps.cache_elements, 8192);
             // The digits are read as octal, like a chmod mode; read as decimal, 0640 would give
             // different permission bits.
             EXPECT_EQ(w.file_permissions, 0640u);
             // The value may have a fraction and is scaled by 1048576: 2.5 * 1048576 = 2621440.
             EXPECT_EQ(w.coreleft_bytes, 2621440);
             // The key's number is doubled, 10 to 20.
             EXPECT_EQ(w.maxdeclet, 20);
             EXPECT_EQ(w.local_slot_limit, 104);
             EXPECT_DOUBLE_EQ(w.crout_tol, 1e-9);
             EXPECT_EQ(w.maxproclocals, 7);
             EXPECT_EQ(w.df_lru_cache_size, 16);
             EXPECT_EQ(ps.prompt_hist_num, 12);
         }},
        {"prompt_hist_num too large for the history",
         "prompt_hist_num 12\nprompt_hist_num 2147483647\n",
         [&](const WorkspaceInfo_struct&) { EXPECT_EQ(ps.prompt_hist_num, 12); },
         "Invalid value for 'prompt_hist_num' in configuration file, ignored.\n"},
        {"coreleft_val of more bytes than 64 bits hold", "coreleft_val = 1e300\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.coreleft_bytes, 1000000); },
         "Invalid value for 'coreleft_val' in configuration file, ignored.\n"},
        {"coreleft_val below the 64-bit range", "coreleft_val = -8796093022208\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.coreleft_bytes, 1000000); },
         "Invalid value for 'coreleft_val' in configuration file, ignored.\n"},
        {"coreleft_val nan", "coreleft_val = nan\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.coreleft_bytes, 1000000); },
         "Invalid value for 'coreleft_val' in configuration file, ignored.\n"},
        {"coreleft_val inf", "coreleft_val = inf\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.coreleft_bytes, 1000000); },
         "Invalid value for 'coreleft_val' in configuration file, ignored.\n"},
        {"coreleft_val just inside the range", "coreleft_val = 8796093022207\n",
         [](const WorkspaceInfo_struct& w) {
             // The largest whole number that fits: 8796093022207 is 2^43 - 1, and times 2^20 it
             // gives 2^63 - 2^20. One more would reach 2^63, beyond a signed 64-bit integer.
             EXPECT_EQ(w.coreleft_bytes, INT64_C(8796093022207) * 1048576);
         }},
        {"text that is no number reads as 0", "lpwidth = wide\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.printer_width, 0); }},
        {"table sizes are never negative", "maxglobals = -5\nmaxlocals = -100\n",
         [](const WorkspaceInfo_struct& w) {
             // Both negative sizes leave the defaults. Taken with their additions, -5 and -100
             // would have given -4 and -96.
             EXPECT_EQ(w.maxglobals, 1501);
             EXPECT_EQ(w.local_slot_limit, 2004);
         },
         "Invalid value for 'maxglobals' in configuration file, ignored.\n"},
        {"a metadata cache of fewer than two records", "df_lru_cache_size 1\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.df_lru_cache_size, 1); },
         "df_lru_cache_size 1 is below 2: the metadata cache keeps 2 records\n"},
        {"policy bits",
         "policy_formula_auto_infer on\npolicy_string_literal_type on\npolicy_allow_fn_iter off\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.policy_word, (1u << 3) | (1u << 4)); }},
        {"texts",
         "complex_char = jay\nfred_api_key = 0123456789abcdef0123456789ABCDEFtail\n"
         "unix_spooler_cmd = lpr -P office\nloadexe_path = c:\\bin\ndlib_path = /dl/\n",
         [](const WorkspaceInfo_struct& w) {
             // Just the first character of the value is kept, "jay" becoming "j".
             EXPECT_STREQ(w.imaginary_unit, "j");
             // The value is cut after 32 characters, which drops "tail".
             EXPECT_STREQ(w.fred_api_key, "0123456789abcdef0123456789ABCDEF");
             EXPECT_STREQ(w.spool_command, "lpr -P office");
             // Backslashes turn into slashes and a missing final slash is added; dlib_path below
             // already ends in one and gets no second.
             EXPECT_STREQ(w.loadexe_path, "c:/bin/");
             EXPECT_STREQ(w.dlib_path, "/dl/");
         }},
        {"unknown keys and keys without effect", "no_such_key = 1\nprecision 3\nprint on\n",
         [](const WorkspaceInfo_struct& w) { EXPECT_EQ(w.screen_on, 1); }},
        {"err_path names the error file", "err_path = " + rt::scratch() + "\n",
         [](const WorkspaceInfo_struct& w) {
             // The file name contains the address of the workspace's info, so workspaces alive at
             // the same time in one process get different error files. The expected text must
             // therefore be built from the very object passed in.
             char expect[1100];
             snprintf(expect, sizeof expect, "%s/orvik.%p.err", rt::scratch().c_str(),
                      static_cast<const void*>(&w));
             EXPECT_STREQ(w.error_file, expect);
         }},
    };
    for (const CfgCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before creation, because messages are sent while the file is being read and a
        // leftover from the previous case would break the check for silence.
        t_messages.clear();
        rt::use_config(c.text);
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("cfg");
        ASSERT_NE(wh, nullptr) << get_thread_error();
        c.check(*wh->info);
        // An expected message may stand among others, so it is searched for; without one the
        // captured text must be empty.
        if (c.message)
            EXPECT_NE(t_messages.find(c.message), std::string::npos) << t_messages;
        else
            EXPECT_EQ(t_messages, "");
        ORVIK_FreeWorkspace(wh);
    }
}

TEST_F(Config, HomeInLibraryPaths) {
    // A leading "~" of an element is $HOME, also before a wildcard element
    // that lists the lib folders of installed packages; "~name" is no home.
    const std::string home = rt::scratch() + "/home";
    std::filesystem::create_directories(home + "/pk/tally/lib");
    // The hidden folder also has a lib directory, so it would show up in the effective path if the
    // wildcard matched names starting with a dot.
    std::filesystem::create_directories(home + "/pk/.hidden/lib");
    const char* saved = getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string before = saved ? saved : "";
    // The trailing slash checks that expansion does not double it: "~/pk" must become home/pk, and
    // a lone "~" must lose the slash.
    setenv("HOME", (home + "/").c_str(), 1);
    rt::use_config("ORVIKDIR = /opt/orv\nextra_lib_path = ~/pk/*/lib;~;~other/x;/abs\n");
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("cfg");
    // HOME is restored before the assertions, since a failing ASSERT returns from the test and
    // would leave the changed value to later tests.
    if (saved)
        setenv("HOME", before.c_str(), 1);
    else
        unsetenv("HOME");
    ASSERT_NE(wh, nullptr) << get_thread_error();
    EXPECT_STREQ(wh->info->extra_lib_path, "~/pk/*/lib;~;~other/x;/abs");
    // The configured text stays unexpanded in extra_lib_path, and the expansion goes into the
    // effective list. There "~other/x" is treated as an ordinary relative name and placed under
    // the engine directory, while /abs is unchanged.
    EXPECT_EQ(std::string(wh->info->extra_lib_path_effective),
              home + "/pk/tally/lib;" + home + ";/opt/orv/~other/x;/abs");
    ORVIK_FreeWorkspace(wh);
}

TEST_F(Config, ErrorsStopWorkspaceCreation) {
    // One number can cover several mistakes: 29 is expected for a $ without parentheses in a path
    // and in the spool command, and 486 both for an overlong name and for a variable that keeps
    // expanding into itself.
    const std::vector<std::pair<std::string, int>> cases = {
        {"ORVIKDIR = $(ORVIKDIR)/x\n", 499},
        {"lib_path = $(ORVIK_T_UNDEFINED)\n", 498},
        {"lib_path = $ORVIK_T_HOME\n", 29},
        {"unix_spooler_cmd = lpr $file\n", 29},
        {"lib_path = $(ORVIK_T_HOME\n", 497},
        {"lib_path = $(A_NAME_OF_MORE_THAN_FORTY_CHARACTERS_IS_TOO_LONG)\n", 486},
        {"lib_path = $(ORVIK_T_LOOP)\n", 486},
        {"ORVIKDIR = $(ORVIK_T_UNDEFINED)\n", 498},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        rt::use_config(text);
        // Neighbouring cases expect the same number, such as the two with 29, so a value left by
        // the previous case could hide a creation that sets none.
        set_thread_error(0);
        EXPECT_EQ(ORVIK_NewWorkspace("bad"), nullptr);
        EXPECT_EQ(get_thread_error(), error);
    }
}

TEST_F(Config, MissingFileAndConfigurationDirectory) {
    std::string dir = rt::own("nocfg");
    mkdir(dir.c_str(), 0755);
    // A file left in the directory would make creation succeed; mkdir and unlink may both fail
    // harmlessly when there is nothing for them to do.
    unlink((dir + "/orvik.cfg").c_str());
    setenv("ORVIK26_CFG", dir.c_str(), 1);
    EXPECT_EQ(ORVIK_NewWorkspace("none"), nullptr);
    EXPECT_EQ(get_thread_error(), 28);

    // With a trailing slash, and with the file found at last.
    rt::use_config("lpwidth 70\n", dir);
    // The same directory is given with a final slash, and the resulting path must still have a
    // single one before the file name.
    setenv("ORVIK26_CFG", (dir + "/").c_str(), 1);
    EXPECT_EQ(config_file_path(), dir + "/orvik.cfg");
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("found");
    ASSERT_NE(wh, nullptr);
    // The width 70 differs from the default 80, which proves that this file was read.
    EXPECT_EQ(wh->info->printer_width, 70);
    ORVIK_FreeWorkspace(wh);

    // Without ORVIK26_CFG the home directory holds the file.
    unsetenv("ORVIK26_CFG");
    // The variable is unset first so that the home directory is what decides the path.
    set_home_dir(dir.c_str());
    EXPECT_EQ(config_file_path(), dir + "/orvik.cfg");
}

// Keys match whatever their case, and blanks, tabs or "=" may separate them from the value. An
// unknown key gives -1 but its value is still split off, and a key standing alone gives an empty
// string rather than null.
TEST(ConfigLine, SplitAndOnOff) {
    struct {
        const char* line;
        int key;
        const char* value;
    } cases[] = {
        {"  src_path = a;b", 0, "a;b"},
        {"\tLPWIDTH\t\t72", 19, "72"},
        {"PACKAGEDIR=/p", 73, "/p"},
        {"packagedir=/p", 73, "/p"},
        {"policy_string_literal_type on", 83, "on"},
        {"nonsense = 1", -1, "1"},
        {"make", 58, ""},
    };
    for (const auto& c : cases) {
        // The splitter takes a writable buffer, so it gets a copy and not the string literal,
        // which must not be modified.
        std::string line = c.line;
        char* value = nullptr;
        EXPECT_EQ(config_key_index(&value, line.data()), c.key) << c.line;
        EXPECT_STREQ(value, c.value) << c.line;
    }
    for (const char* on : {"on", "none", "month", "  on  "}) EXPECT_EQ(config_value_on(on), 1);
    // Case matters and the two letters must be adjacent, so "ON" and "o n" are both off.
    for (const char* off : {"ON", "off", "yes", "", "o n"}) EXPECT_EQ(config_value_on(off), 0);
}

TEST(ConfigLine, LogicalLines) {
    std::string path = rt::own("lines.cfg");
    // The text mixes CRLF and LF endings, continues one line, and leaves the last line without a
    // newline.
    rt::write_file(path, "a = 1 \\\r\n  2 # note\r\n\n#only a comment\nlast");
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    std::string line;
    while (config_read_line(line, f)) lines.push_back(line);
    fclose(f);
    // The first line keeps the blank before the backslash and the two that open the continuation,
    // hence three blanks between 1 and 2; the comment and the blank before it are gone. Empty and
    // comment-only lines are returned as empty strings, so a caller must not take one for the end
    // of the file.
    EXPECT_EQ(lines, (std::vector<std::string>{"a = 1   2", "", "", "last"}));
}
} // namespace
