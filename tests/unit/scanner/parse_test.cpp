// Syntax errors, threadfor checks and the parser lock of scan_and_parse.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_global.h"
#include "hooks.h"
#include "scan.h"
#include "scan_test_util.h"

namespace {

// The length is passed along, so the text need not end in a zero byte. The caller frees the result
// with free_parse_result.
ScanResult* parse(const std::string& text) {
    return scan_and_parse(nullptr, nullptr, "<buffer>", text.data(), text.size());
}

// The hook below is a lambda without captures, so it can reach its buffer only through a variable
// of this scope.
thread_local std::string t_noted;

// parse(text) with the host's output hook collecting what the scanner notes
// (its notes go to the host, as program output does): the result, the notes
// into *noted.
ScanResult* parse_noted(const std::string& text, std::string* noted) {
    // The hook found here is put back after the parse, so later tests print as before. The buffer
    // outlives the call and has to be emptied first, or the notes of an earlier parse would show
    // up again.
    const OutputHookFn before = get_output_hook();
    t_noted.clear();
    set_output_hook([](const char* t) { t_noted += t; });
    ScanResult* r = parse(text);
    set_output_hook(before);
    *noted = t_noted;
    return r;
}

// "line:message" for every token marked with a syntax error.
std::string syntax_errors(const ScanResult* r) {
    std::string out;
    for (int i = 0; i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        // Only error 8 counts as a syntax error here; tokens with other codes, such as the
        // threadfor conflicts 711 and 712, are passed over.
        if (t.error != 8) continue;
        if (!out.empty()) out += '\n';
        out += std::to_string(t.start_line) + ":" + (t.message ? t.message : "");
    }
    return out;
}

// The errors are written as syntax_errors joins them, one "line:message" per line, and are empty
// for a text that parses.
struct SyntaxCase {
    const char* text;
    const char* errors;
};

TEST(Parser, SyntaxErrorsByLine) {
    const SyntaxCase cases[] = {
        {"x = 1;\nprint x;\nif x > 1;\n  y = x;\nendif;\n", ""},
        {"new;\nx = 1;\n", ""},
        {"x = 1;\nnew;\n", "2:syntax error, unexpected 'new'"},
        {"break;\n", "1:syntax error, unexpected 'break'"},
        {"do while 1;\n  continue;\nendo;\n", ""},
        {"retp(1);\n", "1:syntax error, unexpected PROCRET"},
        {"local a;\n", "1:syntax error, unexpected 'local'"},
        {"proc f;\n  proc g;\n  endp;\nendp;\n",
         "2:syntax error, unexpected CALLPROC\n4:syntax error, unexpected 'endp'"},
        {"proc (1) = f(a);\n  local b;\n  b = a;\n  retp(b);\nendp;\n", ""},
        // A procedure taking extra arguments passes them on.
        {"proc (1) = f(a, ...);\n  retp(g(a, ...));\nendp;\n", ""},
        {"proc (1) = f(...);\n  retp(g(...));\nendp;\n", ""},
        {"lprint x;\n", "1:syntax error, unexpected 'lprint'"},
        {"? x;\n", ""},
        {"x = 1 +;\ny = 2;\nz = (3;\n",
         "1:syntax error, unexpected ';'\n3:syntax error, unexpected ';'"},
        {"if x;\n  y = 1;\n", "2:syntax error, unexpected end of file"},
        {"proc (1) = zeros(a);\nendp;\n",
         "1:syntax error, unexpected built-in function, expecting procedure name\n"
         "2:syntax error, unexpected 'endp'"},
        {"x = a ** b;\n", "1:syntax error, unexpected '*'"},
        {"dataloop in out;\n  these are not statements\nendata;\nx = 1;\n", ""},
    };
    for (const SyntaxCase& c : cases) {
        // Syntax errors are reported on the tokens alone: nothing may reach standard output, even
        // for the texts that fail.
        testing::internal::CaptureStdout();
        ScanResult* r = parse(c.text);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(out, "") << c.text;
        EXPECT_EQ(syntax_errors(r), c.errors) << c.text;
        free_parse_result(r);
    }
}

TEST(Parser, ScanErrorsSkipTheParse) {
    std::string out;
    // A name of 33 characters is one over the limit and fails in the scan. The missing operand
    // after "=" would be a syntax error, so the empty list below shows that the parser did not
    // run.
    ScanResult* r = parse_noted(std::string(33, 'a') + " = ;", &out);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(out, "\nErrors during SCAN; skipping PARSE\n");
    EXPECT_EQ(syntax_errors(r), "");
    free_parse_result(r);
}

TEST(Parser, DeepNestingExhaustsTheParserStack) {
    std::string out;
    // Running out of parser stack still gives a result that has to be freed. The failure shows
    // twice, as a note to the host and as the message of a token marked with error 8.
    ScanResult* r =
        parse_noted("x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";", &out);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(out, "\nOut Of Memory during PARSE\n");
    EXPECT_NE(syntax_errors(r).find("memory exhausted"), std::string::npos);
    free_parse_result(r);
}

struct ThreadforCase {
    const char* body;   // statements between threadfor i(1,10,1); and threadendfor;
    const char* marked; // "text:error" of the marked tokens, blank separated
};

// Index separators are tokens with empty text, so they show up as a bare ":712" in the list, as
// around the i of "a[i]".
std::string marks(const ScanResult* r) {
    std::string out;
    for (int i = 0; i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.error != 711 && t.error != 712) continue;
        if (!out.empty()) out += ' ';
        out += std::string(t.text) + ":" + std::to_string(t.error);
    }
    return out;
}

TEST(Parser, ThreadforConflictsAreMarked) {
    // 711 marks a scalar read before the body has set it: "x = x + 1" is marked, but "s = 0; s = s
    // + i" is not. 712 marks each array reference of a clash, with its whole index. Writes to
    // a[i,1] and a[i,2] stay apart by their constant columns, while a[i] and a[i+1] can meet in
    // neighbouring iterations.
    const ThreadforCase cases[] = {
        {"x = x + 1;", "x:711"},
        {"y = 1; z = y;", ""},
        {"a[i] = 1; b = a;", "a:712 [:712 :712 i:712 :712 ]:712 a:712"},
        {"a[i,1] = 1; a[i,2] = 2;", ""},
        {"a[i] = 1; a[i+1] = 2;",
         "a:712 [:712 :712 i:712 :712 ]:712 a:712 [:712 :712 i:712 +:712 1:712 :712 ]:712"},
        {"c[i] = c[i-1];",
         "c:712 [:712 :712 i:712 :712 ]:712 c:712 [:712 :712 i:712 -:712 1:712 :712 ]:712"},
        {"s = 0; s = s + i;", ""},
    };
    for (const ThreadforCase& c : cases) {
        std::string text = std::string("threadfor i(1,10,1);\n") + c.body + "\nthreadendfor;\n";
        ScanResult* r = parse(text);
        ASSERT_NE(r, nullptr);
        // A conflict is no syntax error: the text still parses, and the marks stand beside an
        // empty error list.
        EXPECT_EQ(syntax_errors(r), "") << c.body;
        EXPECT_EQ(marks(r), c.marked) << c.body;
        free_parse_result(r);
    }
}

// Every scan holds the parser lock: results of concurrent scans equal those
// of the same texts scanned one after the other.
TEST(Parser, ConcurrentScansMatchSerialOnes) {
    const std::vector<std::string> texts = {
        "proc (1) = f(a);\n local b;\n b = a;\n retp(b);\nendp;\n",
        "threadfor i(1,10,1);\n x = x + 1;\nthreadendfor;\n",
        "x = { 1 2, 3 4 };\nprint x';\n#define N 10\nlib mylib -addp f;\n",
        "if a;\n  break;\nendif;\n",
        "fn g(a) = a + 1;\nkeyword k(s);\n  print s;\nendp;\nk some text;\n",
    };
    // Puts positions, messages and name contexts into the string as well as the tokens, so state
    // leaking from one scan into another shows even where the kinds and texts agree.
    auto render = [](const std::string& text) {
        ScanResult* r = scan_and_parse(nullptr, nullptr, "<buffer>", text.data(), text.size());
        std::string out = token_stream(r);
        for (int i = 0; i < r->token_count; i++) {
            const TokenEntry& t = r->tokens[i];
            out += "|" + std::to_string(t.start_line) + "." + std::to_string(t.start_column);
            if (t.message) out += t.message;
            if (t.name_record && t.name_record->context) out += t.name_record->context;
        }
        free_parse_result(r);
        return out;
    };
    std::vector<std::string> serial;
    // The expected strings are made before any thread starts, so they come from scans with no
    // rival.
    for (const std::string& t : texts) serial.push_back(render(t));
    constexpr int THREADS = 4, ROUNDS = 50;
    // One vector per thread, in place before the threads start; each thread appends to its own
    // alone.
    std::vector<std::vector<std::string>> seen(THREADS);
    std::vector<std::thread> pool;
    for (int k = 0; k < THREADS; k++)
        pool.emplace_back([&, k] {
            for (int round = 0; round < ROUNDS; round++)
                for (size_t j = 0; j < texts.size(); j++) {
                    // Each thread starts at another text, so that different texts are scanned side
                    // by side: with five texts, thread 3 goes 3, 4, 0, 1, 2.
                    size_t which = (j + k) % texts.size();
                    seen[k].push_back(std::to_string(which) + render(texts[which]));
                }
        });
    for (std::thread& t : pool) t.join();
    for (int k = 0; k < THREADS; k++)
        for (const std::string& s : seen[k]) {
            // The first character is the text's index, put there by the thread. It is read as a
            // single digit, so the list of texts must not grow beyond ten.
            size_t which = s[0] - '0';
            EXPECT_EQ(s.substr(1), serial[which]);
        }
}

// The non-waiting form gives up at once while another thread holds the
// parser lock, and otherwise gives the waiting form's result.
TEST(Parser, NowaitScanGivesUpWhileTheLockIsHeld) {
    // The text has a syntax error and a procedure, so the comparison at the end covers error marks
    // as well as plain tokens.
    const std::string text = "x = 1 +;\nproc f(a);\n retp(a);\nendp;\n";
    ScanResult* waited = parse(text);
    ASSERT_NE(waited, nullptr);
    const std::string expected = token_stream(waited);
    free_parse_result(waited);

    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread holder([&] {
        // The parser lock is taken before held is set, so once the main thread sees held, the lock
        // is surely taken. The wait lets go of m but keeps the parser lock until release is set.
        pthread_mutex_lock(parser_mutex());
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        pthread_mutex_unlock(parser_mutex());
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    // Starts at a value the call does not give, so the 1 below must have been written by it.
    int busy = -1;
    EXPECT_EQ(scan_and_parse_nowait(nullptr, nullptr, "<buffer>", text.data(), text.size(), &busy),
              nullptr);
    EXPECT_EQ(busy, 1);
    {
        // release changes under m, so the holder cannot miss the wake-up between testing the flag
        // and going to sleep.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    // The join makes sure the parser lock has been given back; without it the next call could
    // still find the lock held and return null.
    holder.join();

    testing::internal::CaptureStdout();
    ScanResult* r =
        scan_and_parse_nowait(nullptr, nullptr, "<buffer>", text.data(), text.size(), &busy);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(r, nullptr);
    // busy still held 1 from the refused call, so a scan that gets the lock has to write 0 itself.
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(token_stream(r), expected);
    EXPECT_EQ(free_parse_result(r), 0);
    // The lock is free again: a waiting scan does not block.
    r = scan_and_parse_nowait(nullptr, nullptr, "<buffer>", "", 0, nullptr);
    // An empty text still gives a result to free, and busy may be null when the caller does not
    // want the answer.
    EXPECT_NE(r, nullptr);
    free_parse_result(r);
}

TEST(Parser, MessagesAreFreedWithTheResult) {
    ScanResult* r = parse("x = ;\ny = ;\nz = ;\n");
    ASSERT_NE(r, nullptr);
    int with_message = 0;
    // Each comparison adds 0 or 1. The three bad statements give one message each, so the parser
    // has picked up again after every error.
    for (int i = 0; i < r->token_count; i++) with_message += r->tokens[i].message != nullptr;
    EXPECT_EQ(with_message, 3);
    EXPECT_EQ(free_parse_result(r), 0);
    // Freeing a null result is allowed and returns 0, as for a real one.
    EXPECT_EQ(free_parse_result(nullptr), 0);
}

} // namespace
