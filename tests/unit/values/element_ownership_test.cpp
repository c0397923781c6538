// Ownership of structure-array elements under subscripts: reads give arrays
// that own deep copies (or take over a temporary's array), indexed stores move
// their source's members into the target and release what they replace, and
// a refused store leaves the target untouched. The sanitizer build reports
// any block freed twice or left behind.
#include "../indexing/indexing_fixture.h"

namespace {

class ElementOwnership : public IndexingTest {
  protected:
    void SetUp() override {
        IndexingTest::SetUp();
        ASSERT_EQ(struct_defs_create(&ws), 0);
        StructMemberDef members[2] = {{SCALAR, 0, "n"}, {MAT, 0, "m"}};
        ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws), "pt", 2, members), 0);
        ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws), "other", 2, members), 0);
    }

    // An owned 1 x n (or n x 1) array of definition def whose element e has
    // n = e + 1 and a 1x1 matrix member holding 10 (e + 1).
    ValueDescriptor array(int64_t n, bool column = false, uint32_t def = 0) {
        ValueDescriptor one{};
        const StructDefinition* d = &struct_defs_working(&ws)->defs[def];
        EXPECT_EQ(initialize_strucdesc(&ws, &one, d, d->members), 0);
        const int64_t m = one.inl.st.members;
        auto* slots =
            static_cast<StructMemberSlot*>(malloc(size_t(n * m) * sizeof(StructMemberSlot)));
        for (int64_t e = 0; e < n; ++e) {
            memcpy(&slots[e * m], one.data, size_t(m) * sizeof(StructMemberSlot));
            EXPECT_EQ(struct_members_copy(&ws, &slots[e * m], m), 0);
            slots[e * m].value.inl.d = double(e + 1);
            static_cast<double*>(slots[e * m + 1].value.data)[0] = 10.0 * double(e + 1);
        }
        struct_value_free(&ws, &one);
        ValueDescriptor v = one;
        v.type = GSTRUCT;
        v.data = slots;
        v.rows = column ? n : 1;
        v.cols = column ? 1 : n;
        v.count = uint64_t(n * m) * STRUCT_SLOT_WORDS;
        return v;
    }
    static StructMemberSlot* slots(const ValueDescriptor& v) {
        return static_cast<StructMemberSlot*>(v.data);
    }
    static double n_of(const ValueDescriptor& v, int64_t e) { return slots(v)[2 * e].value.inl.d; }
    static double m_of(const ValueDescriptor& v, int64_t e) {
        return static_cast<double*>(slots(v)[2 * e + 1].value.data)[0];
    }
    // A one-block index record over the given positions.
    static int64_t* positions(std::vector<int64_t> p) {
        const int64_t len = 5 + int64_t(p.size());
        auto* r = static_cast<int64_t*>(malloc(size_t(len + 2) * sizeof(int64_t)));
        r[0] = len + 2;
        r[1] = 1;
        r[2] = len;
        r[3] = ix::INDEX_LIST;
        r[4] = r[5] = int64_t(p.size());
        r[6] = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            r[7 + k] = p[k];
            if (p[k] > r[6]) r[6] = p[k];
        }
        return r;
    }
    // An index operand that owns its record.
    static ValueDescriptor index_operand(int64_t* record) {
        ValueDescriptor v{};
        v.type = IND;
        v.data = record;
        v.count = uint64_t(record[0]);
        return v;
    }
};

TEST_F(ElementOwnership, ReadsOfABorrowedArrayCopyTheirElements) {
    ValueDescriptor held = array(3);
    held.type |= tw::BORROWED; // a variable's value
    // Slot 1: the reference, whose slot receives the result; slot 2: the index.
    for (const std::vector<int64_t>& sel : {std::vector<int64_t>{2}, {3, 1, 3}}) {
        stack[1] = ValueDescriptor{};
        stack[1].type = GSTRUCT | tw::REFERENCE | tw::NOT_OWNED;
        stack[2] = index_operand(positions(sel));
        ValueDescriptor value = held;
        ASSERT_EQ(struct_index_read(&ws, &stack[1], &stack[2], &value, stack, holder, &fb, 1), 1);
        ValueDescriptor r = stack[1];
        EXPECT_TRUE(value_owns_data(&r));
        EXPECT_EQ(r.cols, int64_t(sel.size()));
        for (size_t k = 0; k < sel.size(); ++k) {
            EXPECT_EQ(n_of(r, int64_t(k)), double(sel[k]));
            // Every member block is the result's own.
            EXPECT_NE(slots(r)[2 * k + 1].value.data, slots(held)[2 * (sel[k] - 1) + 1].value.data);
        }
        struct_value_free(&ws, &r);
        stack[1] = ValueDescriptor{};
    }
    EXPECT_EQ(m_of(held, 1), 20.0);
    held.type &= ~tw::NOT_OWNED;
    struct_value_free(&ws, &held);
}

TEST_F(ElementOwnership, ReadsOfATemporaryTakeItOverOrReleaseIt) {
    // The whole array: the result keeps the temporary's own slot array.
    ValueDescriptor whole = array(2);
    void* block = whole.data;
    int64_t* all = positions({});
    all[3] = ix::INDEX_ALL;
    all[2] = 5;
    all[0] = 7;
    stack[1] = ValueDescriptor{};
    stack[2] = index_operand(all);
    ASSERT_EQ(struct_index_read(&ws, &stack[1], &stack[2], &whole, stack, holder, &fb, 1), 1);
    EXPECT_EQ(stack[1].data, block);
    struct_value_free(&ws, &stack[1]);
    // One element: the rest of the temporary is released (a leak otherwise).
    ValueDescriptor part = array(3);
    stack[1] = ValueDescriptor{};
    stack[2] = index_operand(positions({3}));
    ASSERT_EQ(struct_index_read(&ws, &stack[1], &stack[2], &part, stack, holder, &fb, 1), 1);
    EXPECT_EQ(n_of(stack[1], 0), 3.0);
    EXPECT_EQ(part.data, nullptr);
    struct_value_free(&ws, &stack[1]);
    stack[1] = ValueDescriptor{};
    // A refused read of a temporary releases it too.
    ValueDescriptor beyond = array(3);
    stack[1] = ValueDescriptor{};
    stack[2] = index_operand(positions({4}));
    EXPECT_EQ(struct_index_read(&ws, &stack[1], &stack[2], &beyond, stack, holder, &fb, 1), -58);
    EXPECT_EQ(beyond.data, nullptr);
    stack[1] = stack[2] = ValueDescriptor{};
}

TEST_F(ElementOwnership, StoresMoveTheSourceAndReleaseTheReplacedMembers) {
    ValueDescriptor target = array(3);
    // A dataframe in element 2's matrix member: replacing the element must
    // drop the reference the member held.
    metainfoRecord* meta = metainfo_create(&ws, 1);
    ASSERT_NE(meta, nullptr);
    const uint32_t key = meta->key;
    metainfo_retain(&ws, key); // the member's reference
    metainfo_retain(&ws, key); // the test's own, which keeps the record
    const uint32_t held = meta->ref.count.load();
    ValueDescriptor& member = slots(target)[3].value;
    member.type |= tw::DATAFRAME;
    member.inl.d = double(key);

    // Positions 2 and 2 again: the second source element stays.
    stack[1] = array(2);
    void* source_block = stack[1].data;
    void* kept = slots(stack[1])[3].value.data;
    int64_t* rec = positions({2, 2});
    ASSERT_EQ(struct_assign_indexed(&ws, &target, rec, &stack[1], stack, holder, 1), 0);
    free(rec);
    EXPECT_EQ(meta->ref.count.load(), held - 1);
    EXPECT_EQ(n_of(target, 1), 2.0);
    EXPECT_EQ(slots(target)[3].value.data, kept); // moved, not copied
    EXPECT_EQ(stack[1].type & tw::NOT_OWNED, tw::NOT_OWNED);
    EXPECT_NE(stack[1].data, source_block);
    metainfo_release(&ws, key);

    // A borrowed source (another variable) is copied, and stays as it was.
    ValueDescriptor other = array(1);
    stack[1] = other;
    stack[1].type |= tw::BORROWED;
    rec = positions({3});
    ASSERT_EQ(struct_assign_indexed(&ws, &target, rec, &stack[1], stack, holder, 1), 0);
    free(rec);
    EXPECT_NE(slots(target)[5].value.data, slots(other)[1].value.data);
    EXPECT_EQ(m_of(other, 0), 10.0);
    struct_value_free(&ws, &other);
    stack[1] = ValueDescriptor{};

    // The target itself as the source of its whole array changes nothing.
    stack[1] = target;
    stack[1].type |= tw::BORROWED;
    int64_t* all = positions({});
    all[3] = ix::INDEX_ALL;
    all[2] = 5;
    all[0] = 7;
    ASSERT_EQ(struct_assign_indexed(&ws, &target, all, &stack[1], stack, holder, 1), 0);
    free(all);
    EXPECT_EQ(n_of(target, 0), 1.0);
    stack[1] = ValueDescriptor{};
    struct_value_free(&ws, &target);
}

TEST_F(ElementOwnership, RefusedStoresLeaveTheTargetAndFreeTheSource) {
    struct Case {
        const char* what;
        std::vector<int64_t> at;
        int64_t source_length;
        bool source_column;
        uint32_t source_def;
        int error;
    } cases[] = {
        {"beyond the array", {4}, 1, false, 0, 58},
        {"more elements than positions", {1}, 2, false, 0, 46},
        {"a column into a row", {1, 2}, 2, true, 0, 47},
        {"another definition", {1}, 1, false, 1, 506},
    };
    for (const Case& c : cases) {
        ValueDescriptor target = array(3);
        void* before = target.data;
        stack[1] = array(c.source_length, c.source_column, c.source_def);
        int64_t* rec = positions(c.at);
        EXPECT_EQ(struct_assign_indexed(&ws, &target, rec, &stack[1], stack, holder, 1), -c.error)
            << c.what;
        free(rec);
        EXPECT_EQ(target.data, before) << c.what;
        for (int64_t e = 0; e < 3; ++e) EXPECT_EQ(m_of(target, e), 10.0 * double(e + 1)) << c.what;
        // The unwinding has released the owned source.
        stack[1] = ValueDescriptor{};
        struct_value_free(&ws, &target);
    }
    // A matrix source is refused before anything is looked at.
    ValueDescriptor target = array(2, true);
    stack[1] = matrix(1, 1, {5});
    int64_t* rec = positions({1});
    EXPECT_EQ(struct_assign_indexed(&ws, &target, rec, &stack[1], stack, holder, 1), -71);
    free(rec);
    EXPECT_EQ(n_of(target, 0), 1.0);
    stack[1] = ValueDescriptor{};
    struct_value_free(&ws, &target);
}

} // namespace
