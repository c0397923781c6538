// commandeerm and commandeersa over a block that liborvik handed out, with
// the library opened as the engine's default library: the block is adopted
// in its shape or a smaller one, a larger shape is refused (the block stays
// to be adopted), a block is adopted once, and a number that is no
// handed-out block is a type mismatch.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enorvik.h"
#include "error_numbers.h"
#include "foreign/dynamic_libraries.h"
#include "state/state_intrinsics.h"

namespace {

using CsvLoad = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                        void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                        void*, void*, void*, void*, void*, void*, void*);

double bits_as_double(const void* p) {
    const uint64_t b = reinterpret_cast<uintptr_t>(p);
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// r, c and the address on a stack above an argument-list floor at 0.
int adopt(bool strings, double r, double c, double address, ValueDescriptor* result) {
    std::vector<ValueDescriptor> stack(4);
    value_set_scalar(&stack[1], r);
    value_set_scalar(&stack[2], c);
    value_set_scalar(&stack[3], address);
    const uint32_t floor = 0;
    const int top = strings ? intrinsic_commandeersa(nullptr, stack.data(), nullptr, &floor, 3)
                            : intrinsic_commandeerm(nullptr, stack.data(), nullptr, &floor, 3);
    *result = stack[1];
    return top;
}

TEST(Adoption, BlocksOfTheLibraryOnlyInTheirShape) {
    std::string home = LIBORVIK_PATH;
    home = home.substr(0, home.rfind('/') + 1);
    ASSERT_EQ(set_home_dir(home.c_str()), 0);
    open_default_dll();
    void* lib = default_dll_handle();
    ASSERT_NE(lib, nullptr);
    auto load = reinterpret_cast<CsvLoad>(dlsym(lib, "dlcsvload"));
    ASSERT_NE(load, nullptr);

    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/adoption.csv";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("a,1\nbb,2\n", f);
    std::fclose(f);
    double cells[29] = {};
    cells[5] = 2; // mode: numbers to the matrix, texts to the strings
    cells[6] = 1; // default kind: numbers
    cells[7] = 1; // list of kind 0: field 1
    cells[8] = 1;
    cells[18] = -1;
    std::memcpy(&cells[13], ",", 2);
    std::memcpy(&cells[14], "\"", 2);
    void* p[29];
    for (int i = 0; i < 29; ++i) p[i] = &cells[i];
    p[4] = const_cast<char*>(path.c_str());
    ASSERT_EQ(load(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12],
                   p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23],
                   p[24], p[25], p[26], p[27], p[28]),
              0);
    std::remove(path.c_str());
    ASSERT_EQ(cells[0], 0);
    ASSERT_EQ(cells[27], 2);
    ASSERT_EQ(cells[28], 1);
    ASSERT_EQ(cells[24], 2);
    ASSERT_EQ(cells[25], 1);

    ValueDescriptor v;
    // Larger than the block: refused, and the block can still be adopted.
    EXPECT_EQ(adopt(false, 3, 1, cells[26], &v), -ERR_INCOMPATIBLE);
    EXPECT_EQ(adopt(true, 2, 2, cells[23], &v), -ERR_INCOMPATIBLE);
    // A number that no procedure handed out.
    EXPECT_EQ(adopt(false, 1, 1, 140000000000.0, &v), -ERR_TYPE_MISMATCH);

    ASSERT_EQ(adopt(false, 2, 1, cells[26], &v), 1);
    EXPECT_EQ(type_code(&v), uint32_t(MAT));
    EXPECT_EQ(static_cast<double*>(v.data)[1], 2.0);
    value_release(nullptr, &v);
    // Adopted once: the same address again is no block any more.
    EXPECT_EQ(adopt(false, 2, 1, cells[26], &v), -ERR_TYPE_MISMATCH);

    ASSERT_EQ(adopt(true, 2, 1, cells[23], &v), 1);
    EXPECT_EQ(type_code(&v), uint32_t(STRARRAY));
    value_release(nullptr, &v);
    // A smaller shape than the block is adopted too (the field table, 3 x 2).
    void* table;
    std::memcpy(&table, &cells[21], sizeof table);
    ASSERT_EQ(adopt(false, 1, 1, bits_as_double(table), &v), 1);
    value_release(nullptr, &v);
    close_all_dynamic_libraries();
}

} // namespace
