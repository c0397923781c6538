// The files that the create statement and writer leave behind, compared
// byte for byte with files built field by field from the data set layouts
// (make_dataset_files.py writes them into expected_datasets/): names from a
// value, NUMVAR and OUTVAR command files (with @ comments, continued lists
// and OUTTYP), the current format and format 92, the narrowing of 2- and
// 4-byte elements and the row count that close writes.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "run_fixture.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DataSetFilesTest : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        ws_.file_permissions = 0644;
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/datasets_" + std::to_string(getpid());
        ASSERT_EQ(system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str()), 0);
    }
    void TearDown() override {
        ProgramRunTest::TearDown();
        EXPECT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }
    void write_text(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // Runs program with every "@D" replaced by the scratch folder. The
    // fixture frees no global values: a program clears those it makes.
    int run(std::string program) {
        for (size_t at; (at = program.find("@D")) != std::string::npos;)
            program.replace(at, 2, dir_);
        if (compile_text(program) != 0) return -1;
        return run_compiled();
    }
    std::string expected(const std::string& name) {
        return read_file(std::string(ORVIK_TEST_SOURCE_DIR) + "/expected_datasets/" + name);
    }
    std::string written(const std::string& name) { return read_file(dir_ + "/" + name); }

    std::string dir_;
};

TEST_F(DataSetFilesTest, NamesFromAValueAndTheNarrowingOfShorts) {
    ASSERT_EQ(run("nm = \"age\" $| \"INCOME\";"
                  "create f = \"@D/names\" with ^nm, 0, 2;"
                  "x = { 1 2, 2.5 -2.5, . 40000, -40000 32767 };"
                  "n = writer(f, x[1:2, .]) + writer(f, x[3:4, .]);"
                  "call close(f);"
                  "clear nm, x;"),
              EXLOOP_FINISHED);
    EXPECT_EQ(written("names.dat"), expected("names.dat"));
}

TEST_F(DataSetFilesTest, CommandFiles) {
    write_text("numvar.ocf", "numvar 100 variable\n");
    write_text("numvar_char.ocf", "NUMVAR 3 $ abc");
    write_text("outvar92.ocf", "@ the variables of the survey,\nover two lines @\n"
                               "OUTVAR age, $name #Weight\n\theight;\nOUTTYP D\n");
    write_text("outvar_outtyp.ocf", "OUTVAR a longvariablename\nOUTTYP I\n");
    write_text("nine92.ocf", "NUMVAR 9 X\n\n");
    ASSERT_EQ(run("create f = \"@D/numvar\" using \"@D/numvar\";"
                  "x = zeros(1, 99);"
                  "for i (1, 99, 1); x[i] = 0.5 * i; endfor;"
                  "x = x ~ { . };"
                  "call writer(f, x);"
                  "call close(f);"
                  "create f = \"@D/numvar_char\" using \"@D/numvar_char\";"
                  "call close(f);"
                  "create -v92 f = \"@D/outvar92\" using \"@D/outvar92\";"
                  "call writer(f, 1 ~ 2 ~ 3 ~ 4);"
                  "call close(f);"
                  "create f = \"@D/outvar_outtyp\" using \"@D/outvar_outtyp\";"
                  "call close(f);"
                  "create -v92 f = \"@D/nine92\" using \"@D/nine92\";"
                  "call close(f);"
                  "clear x;"),
              EXLOOP_FINISHED);
    for (const char* name :
         {"numvar.dat", "numvar_char.dat", "outvar92.dat", "outvar_outtyp.dat", "nine92.dat"})
        EXPECT_EQ(written(name), expected(name)) << name;
}

} // namespace
