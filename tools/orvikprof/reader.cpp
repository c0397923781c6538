// Reading a collector file: the file table, the procedure entries and exits
// on a call stack, and the line records with their visits.
//
// A collector file may be damaged: the run was killed (the file stops at a
// record boundary or inside a record), its disk filled up, or the file was
// edited. Whatever it holds, no time in its report is negative: time stamps
// are taken in file order and never run backwards, an exit closes the entry
// of its own name (and what was entered after it), and what is still open
// after the last record is closed at the last time stamp.
#include <sys/types.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "profile.h"

namespace orvikprof {

namespace {

struct StackEntry {
    std::string name;
    std::string key; // the name in lower case
    double entry = 0;
    long file = 0;
    long line = 0;
};

// Time stamps are whole microseconds since the run began; larger ones
// come only from damage and would no longer add up exactly.
constexpr double TIME_LIMIT = 9007199254740992.0; // 2^53

bool is_main_name(const std::string& name) {
    return !name.empty() && name[0] == '(';
}

std::string folded(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return key;
}

// The time stamp that starts at `text`; false when there is none.
bool read_time(const char* text, double& t) {
    char* end = nullptr;
    t = strtod(text, &end);
    return end != text && std::isfinite(t) && std::fabs(t) < TIME_LIMIT;
}

class Reader {
  public:
    explicit Reader(Profile& profile) : profile_(profile) {}

    // Acts on one record (without its line end); false when the text is none
    // of the collector's records.
    bool record(const std::string& text) {
        if (text.size() < 2 || text[1] != ' ') return false;
        switch (text[0]) {
        case '!':
            return file_record(text);
        case '+':
        case '-':
            return procedure_record(text);
        case '.':
            return line_record(text);
        default:
            return false;
        }
    }

    // Closes what the records left open at the last time stamp; true when
    // something was open.
    bool close_open() {
        const bool open = !stack_.empty();
        while (!stack_.empty()) pop(last_time_);
        if (open) close_current(last_time_);
        current_ = nullptr;
        return open;
    }

    // True once a record with a time stamp was read: a run records at least
    // its start, so a file of the file table alone was cut.
    bool timed() const { return have_time_; }

  private:
    Procedure& procedure(const std::string& name) {
        auto [it, added] = index_.emplace(folded(name), profile_.procedures.size());
        if (added) profile_.procedures.push_back(Procedure{name});
        return profile_.procedures[it->second];
    }

    LineRecord& line_entry(long file, long line) {
        LineRecord& r = profile_.lines[{file, line}];
        r.file = file;
        r.line = line;
        return r;
    }

    // Time stamps never run backwards: one before the last is taken as the
    // last (records of threads interleave, a damaged file holds anything).
    double stamp(double t) {
        if (have_time_ && t < last_time_) t = last_time_;
        last_time_ = t;
        have_time_ = true;
        return t;
    }

    void close_current(double t) {
        if (current_) current_->time += t - current_->start;
    }

    // Pops the top entry at time t: its procedure gets the elapsed time, its
    // caller loses it from the exclusive time. Returns the popped entry.
    StackEntry pop(double t) {
        StackEntry e = std::move(stack_.back());
        stack_.pop_back();
        // The popped entry is the topmost open one of its name.
        std::vector<size_t>& open = is_main_name(e.name) ? open_main_ : open_by_key_[e.key];
        open.pop_back();
        const double elapsed = t - e.entry;
        Procedure& p = procedure(e.name);
        p.exclusive += elapsed;
        p.total += elapsed;
        if (!stack_.empty()) procedure(stack_.back().name).exclusive -= elapsed;
        return e;
    }

    void enter(const std::string& name, double t) {
        procedure(name).calls += 1;
        std::string key = folded(name);
        (is_main_name(name) ? open_main_ : open_by_key_[key]).push_back(stack_.size());
        stack_.push_back(StackEntry{name, std::move(key), t, current_file_, current_line_});
        just_entered_ = true;
    }

    // The exit of `name` closes the nearest open entry of that name (of any
    // main-program name for one in parentheses) and everything entered after
    // it. An exit of a procedure that is not open closes nothing. The open
    // entries of each name are kept by their places on the stack, so that an
    // exit costs no scan of the stack.
    void leave(const std::string& name, double t) {
        const bool main_entry = is_main_name(name);
        const std::vector<size_t>* open = &open_main_;
        if (!main_entry) {
            const auto it = open_by_key_.find(folded(name));
            if (it == open_by_key_.end()) return;
            open = &it->second;
        }
        if (open->empty()) return;
        const size_t target = open->back() + 1;
        while (stack_.size() > target) pop(t);
        StackEntry e = pop(t);
        has_return_site_ = true;
        return_file_ = e.file;
        return_line_ = e.line;
        if (main_entry) {
            close_current(t);
            current_ = nullptr;
        }
    }

    void line(long file, long number, double t) {
        current_line_ = number;
        if (has_return_site_ && file == return_file_ && number == return_line_ && number != 0) {
            has_return_site_ = false;
            close_current(t);
            LineRecord& r = line_entry(file, number);
            r.start = t;
            current_ = &r;
        } else if (just_entered_) {
            line_entry(file, number).start = t;
            just_entered_ = false;
        } else {
            close_current(t);
            LineRecord& r = line_entry(file, number);
            r.start = t;
            r.count += 1;
            current_ = &r;
        }
    }

    bool file_record(const std::string& text) {
        if (text.compare(0, 7, "! file ") != 0) return false;
        const char* digits = text.c_str() + 7;
        char* end = nullptr;
        const long n = strtol(digits, &end, 10);
        const char* blank = strchr(end, ' ');
        if (!blank || end == digits) return false;
        std::string name = blank + 1;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        profile_.files[n] = name;
        return true;
    }

    bool procedure_record(const std::string& text) {
        const size_t blank = text.find(' ', 2);
        if (blank == std::string::npos || blank == 2) return false;
        double t;
        if (!read_time(text.c_str() + blank, t)) return false;
        const std::string name = text.substr(2, blank - 2);
        t = stamp(t);
        if (text[0] == '+') {
            enter(name, t);
        } else {
            leave(name, t);
            just_entered_ = false;
        }
        return true;
    }

    bool line_record(const std::string& text) {
        const char* start = text.c_str() + 1;
        char* p = nullptr;
        const long file = strtol(start, &p, 10);
        if (p == start) return false;
        current_file_ = file;
        if (file == 0) return true;
        char* q = nullptr;
        const long number = strtol(p, &q, 10);
        double t;
        if (q == p || !read_time(q, t)) return false;
        line(file, number, stamp(t));
        return true;
    }

    Profile& profile_;
    std::unordered_map<std::string, size_t> index_; // by lower-case name
    std::vector<StackEntry> stack_;
    // The stack places of the open entries, by lower-case name, and of the
    // open main-program entries, innermost last.
    std::unordered_map<std::string, std::vector<size_t>> open_by_key_;
    std::vector<size_t> open_main_;
    long current_file_ = 0;
    long current_line_ = 0;
    LineRecord* current_ = nullptr;
    bool has_return_site_ = false;
    long return_file_ = 0;
    long return_line_ = 0;
    bool just_entered_ = false;
    bool have_time_ = false;
    double last_time_ = 0;
};

// True when a line cut off after `length` bytes begins as a record does: a
// mark, then a blank.
bool looks_like_record(const char* text, size_t length) {
    return length >= 1 && text[0] != 0 && strchr("!+-.", text[0]) &&
           (length == 1 || text[1] == ' ');
}

} // namespace

FileState read_collector_file(FILE* file, Profile& profile) {
    Reader reader(profile);
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t got;
    bool first = true;
    bool cut = false;
    bool empty = true;
    FileState state = FileState::Complete;
    while ((got = getline(&buffer, &capacity, file)) > 0) {
        empty = false;
        size_t length = size_t(got);
        if (buffer[length - 1] != '\n') {
            // Every record ends with a line feed: this one was cut off, and
            // its last field may be cut short too. A cut first line still
            // has to begin like a record.
            cut = true;
            if (first && !looks_like_record(buffer, length)) state = FileState::NotCollector;
            break;
        }
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) --length;
        const bool valid = reader.record(std::string(buffer, length));
        if (first && !valid) {
            state = FileState::NotCollector;
            break;
        }
        first = false;
    }
    const bool failed = ferror(file) != 0;
    free(buffer);
    if (failed) return FileState::ReadFailed;
    if (state == FileState::NotCollector) return state;
    const bool open = reader.close_open();
    return empty || cut || open || !reader.timed() ? FileState::EndedEarly : FileState::Complete;
}

} // namespace orvikprof
