// Column metadata through the shape and selection intrinsics: a result with
// the operand's columns keeps the dataframe and its record, any other result
// is a plain matrix and its operand's unheld record is gone.
#include <gtest/gtest.h>

#include <vector>

#include "df_metadata.h"
#include "exec_context.h"
#include "matrix/construction.h"
#include "opcodes.h"
#include "../linalg/linalg_fixture.h"

using namespace la;

namespace {

// Gives each test its own workspace with fresh metadata tables, so counting the live records shows
// whether an intrinsic kept or dropped the operand's record.
class DataframeShapes : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        ctx.frame = &frame;
    }
    void TearDown() override { metadata_tables_free(&ws); }

    // An owned rows x cols dataframe holding 1, 2, 3, ... with default names.
    ValueDescriptor dataframe(int64_t rows, int64_t cols, uint32_t* key) {
        metainfoRecord* m = metainfo_create(&ws, static_cast<uint64_t>(cols));
        for (int64_t i = 0; i < cols; ++i) metadata_default_column_name(&ws, m, i);
        std::vector<double> cells(static_cast<size_t>(rows * cols));
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = double(i + 1);
        ValueDescriptor v = matrix(rows, cols, cells);
        v.type |= tw::DATAFRAME;
        // The descriptor refers to its record by key, not by pointer. The key is stored as a
        // double, which holds every 32-bit integer exactly.
        v.inl.d = m->key;
        *key = m->key;
        return v;
    }

    long live_metainfos() { return tbbUIntPtrHashSize(ws.metadata->metainfo); }

    // The flag and the key are not enough: the key could outlive its record, so the table is
    // searched as well.
    void expect_dataframe(const ValueDescriptor& v, uint32_t key) {
        EXPECT_EQ(v.type & tw::DATAFRAME, tw::DATAFRAME);
        EXPECT_EQ(value_metainfo_key(&v), key);
        EXPECT_NE(metainfo_lookup(&ws, key), nullptr);
    }
    // This expects no live record in the whole workspace, not just none for v. A block that keeps
    // its dataframe must therefore drop the metadata before a later block calls this.
    void expect_plain(const ValueDescriptor& v) {
        EXPECT_EQ(v.type & tw::DATAFRAME, 0u);
        EXPECT_EQ(live_metainfos(), 0);
    }

    WorkspaceInfo ws{};
    ExecContext ctx{};
    CallFrame frame{};
};

// What counts is the number of columns, not of elements: 4 x 2 to 2 x 2 loses half the cells and
// keeps the record, while 4 x 2 to 8 x 1 keeps all eight cells and loses it.
TEST_F(DataframeShapes, ReshapeKeepsTheColumnsOnlyWhileTheirCountStays) {
    uint32_t key;
    {
        Stack s;
        s.push(dataframe(4, 2, &key));
        s.push(scalar(2));
        s.push(scalar(2));
        ASSERT_EQ(intrinsic_reshape_to(&ws, &ctx, s.data(), nullptr, 3), 1);
        s.top = 1;
        EXPECT_EQ(s[1].rows, 2);
        EXPECT_EQ(s[1].cols, 2);
        expect_dataframe(s[1], key);
        // Without this the record would still be counted when the next block expects none.
        value_drop_metadata(&ws, &s[1]);
    }
    {
        Stack s;
        s.push(dataframe(4, 2, &key));
        s.push(scalar(8));
        s.push(scalar(1));
        ASSERT_EQ(intrinsic_reshape_to(&ws, &ctx, s.data(), nullptr, 3), 1);
        s.top = 1;
        EXPECT_EQ(s[1].rows, 8);
        expect_plain(s[1]);
    }
}

TEST_F(DataframeShapes, RowsKeepTheirColumnsAndColumnsDoNot) {
    uint32_t key;
    {
        Stack s;
        s.push(dataframe(3, 2, &key));
        s.push(scalar(2));
        ASSERT_EQ(intrinsic_getrow(&ws, &ctx, s.data(), nullptr, 2, GETROW), 1);
        s.top = 1;
        // The cells are 1 2, 3 4, 5 6 by rows, so row 2 starts with 3.
        EXPECT_EQ(data_of(s[1])[0], 3.0);
        expect_dataframe(s[1], key);
        value_drop_metadata(&ws, &s[1]);
    }
    // gettrrow drops the record even of a one-row matrix, which it returns as it is.
    for (int64_t rows : {3, 1}) {
        Stack s;
        s.push(dataframe(rows, 2, &key));
        s.push(scalar(1));
        ASSERT_EQ(intrinsic_getrow(&ws, &ctx, s.data(), nullptr, 2, GETTRROW), 1);
        s.top = 1;
        expect_plain(s[1]);
    }
    {
        Stack s;
        s.push(dataframe(2, 2, &key));
        ASSERT_EQ(intrinsic_vec(&ws, s.data(), nullptr, &s.frame_base, 1), 1);
        // vec stacks the columns: 1 2 over 3 4 becomes 1 3 2 4, whose second element is 3.
        EXPECT_EQ(data_of(s[1])[1], 3.0);
        expect_plain(s[1]);
    }
    {
        Stack s;
        s.push(dataframe(3, 2, &key));
        ASSERT_EQ(intrinsic_rev(&ws, s.data(), nullptr, &s.frame_base, 1), 1);
        // Reversing the rows brings the last one, 5 6, to the front; the columns stay in place,
        // and so does their record.
        EXPECT_EQ(data_of(s[1])[0], 5.0);
        expect_dataframe(s[1], key);
        value_drop_metadata(&ws, &s[1]);
    }
}

TEST_F(DataframeShapes, WhereGivesAPlainMatrixInTheConditionsBuffer) {
    uint32_t key;
    Stack s;
    s.push(dataframe(2, 2, &key));
    // Noted before the call, because the result replaces the condition in the same slot.
    const void* buffer = s[1].data;
    s.push(scalar(7));
    s.push(scalar(8));
    ASSERT_EQ(intrinsic_where(&ws, &ctx, s.data(), nullptr, 3, WHERE), 1);
    s.top = 1;
    EXPECT_EQ(s[1].data, buffer);
    // The condition's cells 1 to 4 are all nonzero, so the last element takes the first choice, 7,
    // and not 8.
    EXPECT_EQ(data_of(s[1])[3], 7.0);
    expect_plain(s[1]);
}

} // namespace
