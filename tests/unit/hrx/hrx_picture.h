// A picture of the old plotting layer for the tests: started in a scratch
// folder, optionally with fonts, and read back as move and draw events by
// the independent reader wqm_decode.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../scratch.h"
#include "hrx/hrx_device.h"
#include "hrx/hrx_plot.h"

using Events = std::vector<std::string>;

class HrxPicture : public ::testing::Test {
  protected:
    std::string dir = test_scratch::fresh_dir("hrx").string();
    std::string file = dir + "/picture.wqm";

    // Starts a picture, with count fonts from font_dir when count > 0; 0, or
    // 1 when it ended through the error exit.
    int start(const std::string& font_dir = "", int count = 0, const char* names = "simplex ") {
        release();
        g_hrx = HrxState();
        hrx_reset_modules();
        const double sizes[4] = {8000, 8000, 8000, 8000};
        return hrx_run_picture([&] {
            hrx_init_output(count, sizes, file.c_str());
            wqm_begin(file.c_str(), 0, font_dir.c_str());
            wqm_set_line_width(0);
            if (count > 0) hrx_load_fonts(count, names);
        });
    }

    void TearDown() override { release(); }

    // What the picture before holds: its file, buffer and fonts.
    void release() {
        if (g_hrx.file) fclose(g_hrx.file);
        g_hrx.file = nullptr;
        free(g_hrx.buffer);
        g_hrx.buffer = nullptr;
        g_hrx.write_flag = 1;
        hrx_free_fonts();
    }

    // Closes the picture and reads it: its events after the opening
    // commands (colours, background and the widths 0 of its start).
    Events events(bool with_colours = false) {
        wqm_close();
        const std::string command =
            "/usr/bin/python3 " + std::string(ORVIK_TEST_SOURCE_DIR) + "/wqm_decode.py " + file;
        FILE* p = popen(command.c_str(), "r");
        Events lines;
        char line[256];
        while (p && fgets(line, sizeof line, p)) {
            std::string l = line;
            if (!l.empty() && l.back() == '\n') l.pop_back();
            const bool colour = l.rfind("colour", 0) == 0 || l.rfind("background", 0) == 0 ||
                                l.rfind("rgb", 0) == 0;
            if (colour && !with_colours) continue;
            lines.push_back(l);
        }
        if (p) pclose(p);
        while (!lines.empty() && lines.front() == "width 0") lines.erase(lines.begin());
        return lines;
    }
};
