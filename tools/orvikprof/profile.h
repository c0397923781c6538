// orvikprof's reading of one collector file and its two reports.
//
// Records: "! file N path" names source file N; "+ name T" and "- name T"
// enter and leave a procedure at T microseconds; ". file line T" starts a
// source line. Times of a procedure are total (entry to exit) and exclusive
// (less what the procedures it called took); a line's time runs from its
// record to the next line record.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvikprof {

struct Procedure {
    std::string name;
    double total = 0;
    double exclusive = 0;
    double calls = 0;
};

struct LineRecord {
    long file = 0;
    long line = 0;
    double time = 0;
    double start = 0;
    double count = 0;
};

// What one collector file's records build.
struct Profile {
    std::unordered_map<long, std::string> files;
    std::vector<Procedure> procedures;
    std::map<std::pair<long, long>, LineRecord> lines;
};

enum class FileState {
    Complete,
    // The records stop before the run's end: the file is empty or holds
    // only its file table, its last record is cut off, or procedures are
    // still open after the last one.
    EndedEarly,
    // The first line is none of the collector's records.
    NotCollector,
    // Reading failed (a folder, an I/O error).
    ReadFailed,
};

// Reads the records of a collector file into the profile. A file that ended
// early gets every procedure and the line still open closed at its last time
// stamp, so its report holds no negative time.
FileState read_collector_file(FILE* file, Profile& profile);

struct ReportOptions {
    std::string procedure_order = "dep";
    std::string line_order = "dtf";
    bool procedures = true;
    bool lines = true;
    bool headers = true;
};

// Prints the procedure and line reports of one file to standard output.
void print_reports(const Profile& profile, const char* profile_name, const ReportOptions& options);

} // namespace orvikprof
