// The call-site cache: a site finds its entry by slot and stamp, a cleared
// cache invalidates every site, and an entry made right after a clear never
// matches the stamp that a stale site still holds.
#include <gtest/gtest.h>

#include "engine_global.h"
#include "foreign/dynamic_libraries.h"

namespace {
int first_function() {
    return 1;
}
int second_function() {
    return 2;
}
void* address_of(int (*f)()) {
    return reinterpret_cast<void*>(f);
}
} // namespace

TEST(DllCache, SiteFindsItsEntryUntilTheCacheIsCleared) {
    EngineLock lock(dll_mutex());
    dll_cache_clear();
    int32_t site = -1;
    uint64_t s = 0, us = 0;
    EXPECT_EQ(dll_cache_get(site, s, us), nullptr);
    dll_cache_add(&site, &s, &us, address_of(first_function));
    ASSERT_EQ(site, 0);
    EXPECT_EQ(dll_cache_get(site, s, us), address_of(first_function));
    EXPECT_EQ(dll_cache_get(site, s, us + 1), nullptr);
    EXPECT_EQ(dll_cache_get(site + 1, s, us), nullptr);

    dll_cache_clear();
    EXPECT_EQ(dll_cache_get(site, s, us), nullptr);

    // The same slot, filled again at once, carries a newer stamp: the stale
    // site misses and resolves again rather than calling another function.
    int32_t again = -1;
    uint64_t s2 = 0, us2 = 0;
    dll_cache_add(&again, &s2, &us2, address_of(second_function));
    EXPECT_EQ(again, site);
    EXPECT_EQ(dll_cache_get(site, s, us), nullptr);
    EXPECT_EQ(dll_cache_get(again, s2, us2), address_of(second_function));
    dll_cache_clear();
}

TEST(DllCache, GrowsPastItsFirstBlock) {
    EngineLock lock(dll_mutex());
    dll_cache_clear();
    int32_t sites[120];
    uint64_t s[120], us[120];
    for (int i = 0; i < 120; ++i) {
        sites[i] = -1;
        dll_cache_add(&sites[i], &s[i], &us[i],
                      address_of(i % 2 ? second_function : first_function));
        ASSERT_EQ(sites[i], i);
    }
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(dll_cache_get(sites[i], s[i], us[i]),
                  address_of(i % 2 ? second_function : first_function));
    dll_cache_clear();
}
