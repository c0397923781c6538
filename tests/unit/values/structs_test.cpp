// Structures: definitions and redefinitions, lookup, instances and nested
// types, deep copies, tracked free, matching across tables and publishing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "hooks.h"
#include "strucsup.h"

namespace {
// Zero-initialises the whole record first, so copying at most size minus one characters always
// leaves the name terminated; a longer name is cut. For a GSTRUCT member, nested is the table
// index of its type; the tests leave it at 0 for the other types.
StructMemberDef member(uint32_t type, const char* name, int32_t nested = 0) {
    StructMemberDef m{};
    m.type = type;
    m.nested = nested;
    strncpy(m.name, name, sizeof m.name - 1);
    return m;
}

// Views a structure's data as its array of member slots. The slots are the value's own, so writes
// through the pointer change the value. The descriptor must hold structure data.
StructMemberSlot* slots(const ValueDescriptor& v) {
    return static_cast<StructMemberSlot*>(v.data);
}

class Structs : public ::testing::Test {
  protected:
    // The definition tables hang off the workspace, so this has to succeed before table() or
    // anything built on it is called. A fatal assertion here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(struct_defs_create(&ws), 0); }
    void TearDown() override { struct_defs_destroy(&ws); }

    StructDefList* table() { return struct_defs_working(&ws); }
    // Returns the definition's error number directly, 0 for success, and posts nothing.
    int define(const char* name, std::vector<StructMemberDef> members) {
        return struct_def_define_quiet(table(), name, uint32_t(members.size()), members.data());
    }
    // Gives a pointer into the working table, not a copy, or null when the lookup returns a
    // negative index.
    const StructDefinition* def(const char* name) {
        int i = struct_def_find(table(), name);
        return i < 0 ? nullptr : &table()->defs[i];
    }
    // The name must be defined already, because the definition's members are read without a null
    // check. The result comes back marked as borrowed, and each test frees or releases it itself.
    ValueDescriptor instance(const char* name) {
        ValueDescriptor v{};
        const StructDefinition* d = def(name);
        EXPECT_EQ(initialize_strucdesc(&ws, &v, d, d->members), 0);
        return v;
    }
    // Definitions "inner" {MAT m; STRING s} and "outer" {SCALAR x; GSTRUCT in; STRARRAY sa}.
    void define_nested() {
        // Order matters: inner has to take index 0 in an empty table, because the member "in" of
        // outer refers to its type by that index. Outer then becomes index 1.
        ASSERT_EQ(define("inner", {member(MAT, "m"), member(STRING, "s")}), 0);
        ASSERT_EQ(define("outer",
                         {member(SCALAR, "x"), member(GSTRUCT, "in", 0), member(STRARRAY, "sa")}),
                  0);
    }

    WorkspaceInfo ws{};
};
} // namespace

// A type may be defined again only if it is the same: the type's name is compared without case,
// the member names with case.
TEST_F(Structs, DefineAddsOnceAndRejectsChangedRedefinitions) {
    std::vector<StructMemberDef> point = {member(SCALAR, "x"), member(MAT, "y")};
    ASSERT_EQ(define("Point", point), 0);
    ASSERT_EQ(define("empty", {}), 0);
    EXPECT_EQ(define("EMPTY", {}), 0);
    EXPECT_EQ(table()->count, 2);
    // An id equals the position in the table, so the second definition gets 1.
    EXPECT_EQ(table()->defs[1].id, 1u);
    EXPECT_EQ(table()->defs[1].count, 0u);

    struct {
        const char* what;
        std::vector<StructMemberDef> members;
        // The cases also fix the order of the checks: the member count comes first (465), then the
        // type (466), then the name (467). With the members swapped, the first one differs in both
        // type and name, and 466 is reported.
        int rc;
    } cases[] = {
        {"identical, name in other case", point, 0},
        {"fewer members", {member(SCALAR, "x")}, 465},
        {"member name case", {member(SCALAR, "X"), member(MAT, "y")}, 467},
        {"members swapped", {member(MAT, "y"), member(SCALAR, "x")}, 466},
        {"same types, names swapped", {member(SCALAR, "y"), member(MAT, "x")}, 467},
    };
    for (const auto& c : cases) {
        // Accepted or refused, a redefinition must leave both the count and the stored members as
        // they were.
        EXPECT_EQ(define("POINT", c.members), c.rc) << c.what;
        EXPECT_EQ(table()->count, 2) << c.what;
        EXPECT_STREQ(table()->defs[0].members[0].name, "x") << c.what;
    }
    // The table keeps its own copy of the members.
    point[0].name[0] = 'z';
    EXPECT_STREQ(def("point")->members[0].name, "x");
}

namespace {
// At namespace scope because the hook is a plain function that receives only the error record, so
// it has no other way to reach the test's data. Records are copied in, and can be checked after
// the call returns.
std::vector<formatted_error> g_posted;
void keep_posted(const formatted_error* r) {
    g_posted.push_back(*r);
}
} // namespace

// Unlike the quiet form, this one returns just 0 or 1 and delivers the error number through the
// hook. A wrong count names the type; a wrong member is named as the new definition spells it, so
// "label" and not the stored "y".
TEST_F(Structs, CompilerFormPostsRedefinitionsNamingTheCulprit) {
    // The hook is global state, so it is set back to null at the end of the test.
    set_fmt_error_hook(keep_posted);
    std::vector<StructMemberDef> point = {member(SCALAR, "x"), member(MAT, "y")};
    struct {
        const char* what;
        std::vector<StructMemberDef> members;
        int number; // posted error, 0 for none
        const char* near;
    } cases[] = {
        {"first definition", point, 0, ""},
        {"identical", point, 0, ""},
        {"more members", {member(SCALAR, "x"), member(MAT, "y"), member(MAT, "z")}, 465, "Point"},
        {"second member's type", {member(SCALAR, "x"), member(STRING, "label")}, 466, "label"},
        {"second member's name case", {member(SCALAR, "x"), member(MAT, "Y")}, 467, "Y"},
    };
    // The callee adds to this counter and does not reset it, so over the five cases it reads 0, 0,
    // 1, 2, 3.
    int statement_errors = 0;
    int expected_errors = 0;
    for (const auto& c : cases) {
        g_posted.clear();
        int rc = struct_def_define(nullptr, nullptr, &statement_errors, table(), "Point",
                                   uint32_t(c.members.size()), c.members.data(), 7, 0);
        EXPECT_EQ(rc, c.number ? 1 : 0) << c.what;
        if (c.number) {
            ++expected_errors;
            ASSERT_EQ(g_posted.size(), 1u) << c.what;
            EXPECT_EQ(g_posted[0].number, c.number) << c.what;
            EXPECT_STREQ(g_posted[0].name, c.near) << c.what;
        } else {
            EXPECT_TRUE(g_posted.empty()) << c.what;
        }
        EXPECT_EQ(statement_errors, expected_errors) << c.what;
        EXPECT_EQ(table()->count, 1) << c.what;
        EXPECT_EQ(table()->defs[0].count, 2u) << c.what;
    }
    set_fmt_error_hook(nullptr);
}

TEST_F(Structs, FindIgnoresCaseAndTheFirstMatchWins) {
    // Member names that differ only in case are accepted within one type. Looking up "one" then
    // yields index 0, never the second spelling at index 1.
    ASSERT_EQ(define("Alpha", {member(SCALAR, "One"), member(MAT, "ONE"), member(MAT, "two")}), 0);
    ASSERT_EQ(define("beta", {}), 0);
    EXPECT_EQ(struct_def_find(table(), "ALPHA"), 0);
    EXPECT_EQ(struct_def_find(table(), "Beta"), 1);
    EXPECT_EQ(struct_def_find(table(), "gamma"), -1);
    // A zeroed list, whose defs pointer is null, is a valid empty table to search.
    StructDefList none{};
    EXPECT_EQ(struct_def_find(&none, "alpha"), -1);
    EXPECT_EQ(struct_member_find(def("alpha"), "one"), 0);
    EXPECT_EQ(struct_member_find(def("alpha"), "TWO"), 2);
    EXPECT_EQ(struct_member_find(def("alpha"), "three"), -1);
    EXPECT_STREQ(struct_def_name(&ws, 1), "beta");
    // An id beyond the two entries yields a printable placeholder, so callers can put the result
    // straight into a message.
    EXPECT_STREQ(struct_def_name(&ws, 9), "(not found)");
}

TEST_F(Structs, FreshInstanceHoldsEmptyMembers) {
    ASSERT_EQ(define("all", {member(MAT, "m"), member(STRING, "s"), member(STRARRAY, "sa"),
                             member(SCALAR, "x"), member(ARRAY, "a"), member(SPARSEMAT, "sp")}),
              0);
    ValueDescriptor v{};
    // Starts from a descriptor with flags, a frame level and a type already set. Initialising must
    // replace the ownership flag and the type but keep level 5.
    v.type = tw::FRAME_OWNED | (5u << tw::FRAME_LEVEL_SHIFT) | MAT;
    const StructDefinition* d = def("all");
    ASSERT_EQ(initialize_strucdesc(&ws, &v, d, d->members), 0);
    EXPECT_EQ(v.type, tw::BORROWED | (5u << tw::FRAME_LEVEL_SHIFT) | GSTRUCT);
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.cols, 1);
    // The count grows by 12 for each member: 72 here, 36 for the three members of outer, 0 for a
    // type without members.
    EXPECT_EQ(v.count, 6u * 12);
    EXPECT_EQ(v.inl.st.def_id, 0u);
    EXPECT_EQ(v.inl.st.members, 6);

    const StructMemberSlot* s = slots(v);
    const char* names[] = {"m", "s", "sa", "x", "a", "sp"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[i].type, d->members[i].type);
        EXPECT_STREQ(s[i].name, names[i]);
    }
    // Reads the data as raw 64-bit words, so that the missing value is compared by its exact bits
    // and not as a floating-point number.
    auto word = [](const ValueDescriptor& m, int i) { return static_cast<uint64_t*>(m.data)[i]; };
    EXPECT_EQ(s[0].value.type, 0xC006u);
    EXPECT_EQ(s[0].value.count, 1u);
    EXPECT_EQ(word(s[0].value, 0), MISSING_DEFAULT_BITS);
    EXPECT_EQ(s[1].value.type, 0x800Du);
    EXPECT_STREQ(value_string_ptr(&s[1].value), "");
    EXPECT_EQ(s[2].value.type, 0x800Fu);
    EXPECT_EQ(s[2].value.count, 3u);
    EXPECT_STREQ(value_string_ptr(&s[2].value), "");
    EXPECT_EQ(value_string_length(&s[2].value), 0);
    EXPECT_EQ(s[3].value.type, 0u);
    EXPECT_EQ(s[3].value.inl.d, 0.0);
    EXPECT_EQ(s[4].value.type, 0x8011u);
    // Starts at -1 so that a call which succeeds without storing anything is noticed. Scalars and
    // arrays begin at 0, matrices at the missing value.
    double d0 = -1;
    EXPECT_EQ(value_get_single_double(&s[4].value, &d0), 0);
    EXPECT_EQ(d0, 0.0);
    EXPECT_EQ(s[5].value.type, 0xC026u);
    EXPECT_EQ(word(s[5].value, 0), MISSING_DEFAULT_BITS);
    EXPECT_EQ(struct_value_free(&ws, &v), 0);
    EXPECT_EQ(v.data, nullptr);
    // The first free cleared the data pointer, so a second one finds nothing and reports 1.
    EXPECT_EQ(struct_value_free(&ws, &v), 1);
}

TEST_F(Structs, NestedInstancesToAnyDepthAndTypesWithoutMembers) {
    define_nested();
    // Both members refer to index 1, which is outer, giving three levels: top, outer, inner.
    ASSERT_EQ(define("top", {member(GSTRUCT, "o", 1), member(GSTRUCT, "o2", 1)}), 0);
    ASSERT_EQ(define("none", {}), 0);
    ValueDescriptor v = instance("top");
    ASSERT_EQ(v.inl.st.members, 2);
    for (int i = 0; i < 2; ++i) {
        const ValueDescriptor& outer = slots(v)[i].value;
        EXPECT_EQ(outer.type, tw::BORROWED | GSTRUCT);
        EXPECT_EQ(outer.inl.st.def_id, 1u);
        EXPECT_EQ(outer.count, 3u * 12);
        const ValueDescriptor& inner = slots(outer)[1].value;
        EXPECT_EQ(inner.inl.st.def_id, 0u);
        EXPECT_EQ(inner.inl.st.members, 2);
        EXPECT_EQ(slots(inner)[0].value.type, 0xC006u);
        EXPECT_NE(slots(inner)[0].value.data, nullptr);
    }
    value_release_typed(&ws, &v); // borrowed: nothing freed
    EXPECT_NE(v.data, nullptr);
    // Ownership is decided by the flag bits and not by the pointer: with them cleared, the same
    // release call that did nothing before now frees the tree.
    v.type &= ~tw::NOT_OWNED;
    value_release_typed(&ws, &v); // owned: every member freed
    EXPECT_EQ(v.data, nullptr);

    ValueDescriptor e = instance("none");
    EXPECT_EQ(e.count, 0u);
    EXPECT_EQ(e.inl.st.members, 0);
    ValueDescriptor e_copy = e;
    EXPECT_EQ(struct_value_copy(&ws, &e_copy), 0);
    // Even without members the copy gets a data pointer of its own, so both values need their own
    // free.
    EXPECT_NE(e_copy.data, e.data);
    EXPECT_EQ(struct_value_free(&ws, &e_copy), 0);
    EXPECT_EQ(struct_value_free(&ws, &e), 0);
}

TEST_F(Structs, UnresolvableNestedTypeIsLeftWithoutData) {
    // As the first definition it has index 0, so nested 0 refers to itself. Building an instance
    // must end instead of descending forever. The index 42 below lies outside the table, and
    // copying and freeing have to cope with both.
    ASSERT_EQ(define("self", {member(GSTRUCT, "me", 0)}), 0); // a cycle
    ASSERT_EQ(define("dangling", {member(GSTRUCT, "d", 42)}), 0);
    for (const char* name : {"self", "dangling"}) {
        ValueDescriptor v = instance(name);
        ValueDescriptor copy = v;
        EXPECT_EQ(struct_value_copy(&ws, &copy), 0);
        EXPECT_EQ(struct_value_free(&ws, &copy), 0);
        EXPECT_EQ(struct_value_free(&ws, &v), 0);
    }
}

TEST_F(Structs, DeepCopyIsIndependent) {
    define_nested();
    ValueDescriptor original = instance("outer");
    slots(original)[0].value.inl.d = 3.5;
    ValueDescriptor copy = original; // shares the data until copied
    ASSERT_EQ(struct_value_copy(&ws, &copy), 0);
    // The outermost copy becomes an owner although its source was borrowed. Nested structures stay
    // marked as borrowed, yet have blocks of their own.
    EXPECT_TRUE(value_owns_data(&copy));
    EXPECT_NE(copy.data, original.data);
    EXPECT_EQ(slots(copy)[0].value.inl.d, 3.5);
    EXPECT_EQ(slots(copy)[0].value.type, 0u); // scalar members keep their word

    const ValueDescriptor& in_a = slots(original)[1].value;
    const ValueDescriptor& in_b = slots(copy)[1].value;
    EXPECT_NE(in_b.data, in_a.data);
    EXPECT_EQ(in_b.type, tw::BORROWED | GSTRUCT);
    EXPECT_NE(slots(in_b)[0].value.data, slots(in_a)[0].value.data);
    EXPECT_EQ(slots(in_b)[0].value.type, 0xC006u);
    EXPECT_NE(slots(copy)[2].value.data, slots(original)[2].value.data);

    // Changing the copy leaves the original as it was.
    ASSERT_EQ(member_set_string_by_name(&slots(in_b)[1], "s", strdup("changed")), 0);
    EXPECT_STREQ(value_string_ptr(&slots(in_a)[1].value), "");

    // Copying members in place, then freeing them, leaves the original too.
    std::vector<StructMemberSlot> members(slots(original), slots(original) + 3);
    // The vector starts with the same pointers as the original's slots. This call replaces them
    // with separate blocks, and must come before the free below, which would otherwise release
    // memory the original still uses.
    ASSERT_EQ(struct_members_copy(&ws, members.data(), 3), 0);
    EXPECT_NE(members[2].value.data, slots(original)[2].value.data);
    EXPECT_EQ(members[2].value.type, slots(original)[2].value.type);
    EXPECT_EQ(struct_members_free(&ws, members.data(), 3), 0);
    // A null member array is reported as 1, whatever the count says.
    EXPECT_EQ(struct_members_free(&ws, nullptr, 3), 1);

    EXPECT_EQ(struct_value_free(&ws, &copy), 0);
    EXPECT_EQ(struct_value_free(&ws, &original), 0);
}

TEST_F(Structs, TrackedFreeSkipsBlocksFreedInTheSameUnwinding) {
    define_nested();
    ValueDescriptor v = instance("outer");
    tbbAddressHash table = tbbAddressHashCreate();
    ASSERT_NE(table, nullptr);

    // A block of a member that the unwinding freed already is not freed again.
    ValueDescriptor& inner = slots(v)[1].value;
    void* early = slots(inner)[0].value.data;
    // The table holds the addresses of blocks already freed. This entry makes the tracked free
    // pass over the block released on the next line instead of freeing it twice.
    ASSERT_EQ(tbbAddressHashInsert(table, early), 1);
    free(early);

    ValueDescriptor alias = v; // two temporaries sharing one structure
    // Kept aside because freeing clears v.data, while the address is still needed to look it up in
    // the table.
    void* array = v.data;
    EXPECT_EQ(struct_value_free_tracked(&ws, nullptr, &table, &v), 0);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(tbbAddressHashExists(table, array), 1);
    // The alias still holds the old address. It is found in the table, so the call succeeds
    // without freeing again; v itself has null data by now and gives 1.
    EXPECT_EQ(struct_value_free_tracked(&ws, nullptr, &table, &alias), 0);
    EXPECT_EQ(struct_value_free_tracked(&ws, nullptr, &table, &v), 1);
    tbbAddressHashFree(table);

    // Without a table every block is freed plainly.
    ValueDescriptor w = instance("outer");
    EXPECT_EQ(struct_value_free_tracked(&ws, nullptr, nullptr, &w), 0);
    EXPECT_EQ(w.data, nullptr);
}

TEST_F(Structs, MatchAcrossTablesAndRelink) {
    define_nested();
    // Another table of the same types, in another order and with other case.
    StructDefList other{};
    // Takes index 0 so that the other types shift by one: inner is 1 and outer is 2 here, against
    // 0 and 1 in the working table.
    ASSERT_EQ(struct_def_define_quiet(&other, "spare", 0, nullptr), 0);
    StructMemberDef inner[] = {member(MAT, "M"), member(STRING, "S")};
    ASSERT_EQ(struct_def_define_quiet(&other, "INNER", 2, inner), 0);
    StructMemberDef outer[] = {member(SCALAR, "x"), member(GSTRUCT, "in", 1),
                               member(STRARRAY, "sa")};
    ASSERT_EQ(struct_def_define_quiet(&other, "Outer", 3, outer), 0);
    StructMemberDef renamed[] = {member(MAT, "m"), member(STRING, "s")};
    ASSERT_EQ(struct_def_define_quiet(&other, "inner2", 2, renamed), 0);

    // 0 means a match and 1 a difference. The members agree here, but the type names do not.
    EXPECT_EQ(struct_defs_match(table(), &table()->defs[0], &other, &other.defs[3]), 1);
    // Matching ignores case in member names too, where a redefinition would be refused. On success
    // it writes the working table's ids into the other table, nested types included.
    EXPECT_EQ(struct_defs_match(table(), &table()->defs[1], &other, &other.defs[2]), 0);
    EXPECT_EQ(other.defs[2].id, 1u); // outer adopts id 1
    EXPECT_EQ(other.defs[1].id, 0u); // and the nested inner id 0

    // A value written against the other table: outer is id 2, its inner id 1.
    ValueDescriptor v = instance("outer");
    v.inl.st.def_id = 2;
    slots(v)[1].value.inl.st.def_id = 1;
    // Depends on the match above having set the ids: the value's 2 becomes 1, and the nested 1
    // becomes 0.
    struct_value_relink(&other, &v);
    EXPECT_EQ(v.inl.st.def_id, 1u);
    EXPECT_EQ(slots(v)[1].value.inl.st.def_id, 0u);
    struct_value_free(&ws, &v);

    StructMemberDef changed[] = {member(SCALAR, "x"), member(MAT, "in"), member(STRARRAY, "sa")};
    StructDefList third{};
    ASSERT_EQ(struct_def_define_quiet(&third, "outer", 3, changed), 0);
    EXPECT_EQ(struct_defs_match(table(), &table()->defs[1], &third, &third.defs[0]), 1);
    // These tables are local and not part of the workspace, so TearDown does not reach them.
    struct_def_table_free(&third);
    struct_def_table_free(&other);
    EXPECT_EQ(other.count, 0);
    EXPECT_EQ(other.defs, nullptr);
}

TEST_F(Structs, MatchStopsAtCyclesInForeignTables) {
    define_nested();
    StructDefList cyclic{};
    StructMemberDef loop[] = {member(SCALAR, "x"), member(GSTRUCT, "in", 0),
                              member(STRARRAY, "sa")};
    ASSERT_EQ(struct_def_define_quiet(&cyclic, "outer", 3, loop), 0);
    // The member "in" leads to inner in the working table but back to outer itself in the foreign
    // one. The comparison has to end with a difference rather than follow the loop.
    EXPECT_EQ(struct_defs_match(table(), &table()->defs[1], &cyclic, &cyclic.defs[0]), 1);
    struct_def_table_free(&cyclic);
}

TEST_F(Structs, PublishGivesAnIndependentCopy) {
    define_nested();
    EXPECT_EQ(struct_defs_publish(&ws, table()), 0);
    StructDefList& published = ws.structs->published;
    // The published table is read under its lock; the lock is released before the calls below that
    // publish again.
    rwlock_read_lock(&ws.structs->lock);
    ASSERT_EQ(published.count, 2);
    // Both the array of definitions and each type's member array must be separate, or clearing the
    // working table would damage the published one.
    EXPECT_NE(published.defs, table()->defs);
    EXPECT_NE(published.defs[1].members, table()->defs[1].members);
    EXPECT_STREQ(published.defs[1].members[1].name, "in");
    rwlock_unlock(&ws.structs->lock);

    // Empties only the working table. Name lookup uses that table, so id 0 is no longer found
    // although two types are still published.
    struct_defs_free(&ws);
    EXPECT_EQ(table()->count, 0);
    EXPECT_EQ(struct_defs_reset_noop(&ws), 0);
    EXPECT_EQ(struct_defs_compile_reset_noop(nullptr), 0);
    EXPECT_EQ(published.count, 2); // until the next publication
    EXPECT_STREQ(struct_def_name(&ws, 0), "(not found)");
    // Publishing replaces the earlier contents instead of adding to them, so an empty table leaves
    // nothing published.
    EXPECT_EQ(struct_defs_publish(&ws, table()), 0);
    EXPECT_EQ(published.count, 0);
}
