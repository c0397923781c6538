// Date vectors in the local time of set zones, at fixed times: the epoch in
// UTC, New York and Kolkata, a summer time date in New York, and the way back
// to seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "../compiler/flow_fixture.h"

namespace {

class DateVectors : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        const char* tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        if (tz) old_tz_ = tz;
    }
    void TearDown() override {
        if (had_tz_)
            setenv("TZ", old_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FlowTest::TearDown();
    }
    std::string in_zone(const char* zone, const std::string& text) {
        setenv("TZ", zone, 1);
        tzset();
        return run_text("format /rd 6,0;\n" + text);
    }
    bool had_tz_ = false;
    std::string old_tz_;
};

TEST_F(DateVectors, LocalTimeOfSetZones) {
    EXPECT_EQ(in_zone("UTC", "print utctodtv(0);\n"),
              "  1970      1      1      0      0      0      4      0 \n");
    EXPECT_EQ(in_zone("America/New_York", "print utctodtv(0);\n"),
              "  1969     12     31     19      0      0      3    364 \n");
    EXPECT_EQ(in_zone("Asia/Kolkata", "print utctodtv(0);\n"),
              "  1970      1      1      5     30      0      4      0 \n");
    // 1 July 2024 12:00 UTC is 08:00 summer time in New York.
    EXPECT_EQ(in_zone("America/New_York", "print utctodtv(1719835200);\n"),
              "  2024      7      1      8      0      0      1    182 \n");
    EXPECT_EQ(in_zone("America/New_York",
                      "format /rd 12,0;\nprint dtvtoutc(2024 ~ 7 ~ 1 ~ 8 ~ 0 ~ 0 ~ 0 ~ 0);\n"),
              "  1719835200 \n");
    EXPECT_EQ(in_zone("Asia/Kolkata",
                      "format /rd 12,0;\nprint dtvtoutc(1970 ~ 1 ~ 1 ~ 5 ~ 30 ~ 0 ~ 0 ~ 0);\n"),
              "           0 \n");
}

} // namespace
