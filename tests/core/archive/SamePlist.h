/*
 * Compares two libplist trees recursively. It returns true when they match; otherwise it stops at
 * the first difference and writes a reason into the caller's string. Types must agree at every
 * node. Scalars compare by value, dates by seconds and microseconds, and strings, keys and data by
 * their bytes. Arrays are walked element by element and dictionaries pairwise in iteration order,
 * so the same entries in a different order count as a difference.
 */
#pragma once

// Structural comparison of two libplist trees, for the writer's tests and its
// fuzz target.

#include <QByteArray>

#include <plist/plist.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tq::test {

// Structural equality of two trees, scalars by value (reals by bit pattern).
inline bool sameTree(plist_t a, plist_t b, std::string &why)
{
    const plist_type type = plist_get_node_type(a);
    if (type != plist_get_node_type(b)) {
        why = "node types differ";
        return false;
    }
    switch (type) {
    case PLIST_BOOLEAN: {
        std::uint8_t x = 0, y = 0;
        plist_get_bool_val(a, &x);
        plist_get_bool_val(b, &y);
        // The comma expression sets why only on a mismatch and yields false; every case reports
        // this way.
        return x == y || (why = "bool", false);
    }
    case PLIST_UINT:
    // UIDs and integers share one comparison, each read through its own getter.
    case PLIST_UID: {
        std::uint64_t x = 0, y = 0;
        if (type == PLIST_UINT) {
            plist_get_uint_val(a, &x);
            plist_get_uint_val(b, &y);
        } else {
            plist_get_uid_val(a, &x);
            plist_get_uid_val(b, &y);
        }
        return x == y || (why = "integer " + std::to_string(x) + " read as " + std::to_string(y), false);
    }
    case PLIST_REAL: {
        double x = 0, y = 0;
        plist_get_real_val(a, &x);
        plist_get_real_val(b, &y);
        // Bitwise, so a NaN equals an identical NaN (which == would reject), while 0.0 and -0.0
        // count as different.
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y) || (why = "real", false);
    }
    case PLIST_DATE: {
        std::int32_t s1 = 0, u1 = 0, s2 = 0, u2 = 0;
        plist_get_date_val(a, &s1, &u1);
        plist_get_date_val(b, &s2, &u2);
        return (s1 == s2 && u1 == u2)
            || (why = "date " + std::to_string(s1) + "." + std::to_string(u1) + " read as " + std::to_string(s2) + "."
                    + std::to_string(u2),
                false);
    }
    case PLIST_STRING:
    case PLIST_KEY:
    case PLIST_DATA: {
        std::uint64_t n1 = 0, n2 = 0;
        // Both pointer and length come back from libplist, and the QByteArray comparison uses the
        // length, not a terminator.
        const char *p1 = type == PLIST_DATA ? plist_get_data_ptr(a, &n1) : plist_get_string_ptr(a, &n1);
        const char *p2 = type == PLIST_DATA ? plist_get_data_ptr(b, &n2) : plist_get_string_ptr(b, &n2);
        return QByteArray(p1, static_cast<qsizetype>(n1)) == QByteArray(p2, static_cast<qsizetype>(n2))
            || (why = "text or data differs: " + std::string(p2 ? p2 : ""), false);
    }
    case PLIST_ARRAY: {
        const std::uint32_t n = plist_array_get_size(a);
        // Checking sizes first lets the loop walk both arrays for n steps.
        if (n != plist_array_get_size(b))
            return why = "array sizes differ", false;
        // Iterators, not indexing: libplist indexes parsed arrays in linear time.
        plist_array_iter iterA = nullptr;
        plist_array_iter iterB = nullptr;
        plist_array_new_iter(a, &iterA);
        plist_array_new_iter(b, &iterB);
        bool same = true;
        for (std::uint32_t i = 0; same && i < n; ++i) {
            plist_t itemA = nullptr;
            plist_t itemB = nullptr;
            plist_array_next_item(a, iterA, &itemA);
            plist_array_next_item(b, iterB, &itemB);
            // A null item on either side ends the walk; same also stops the loop at the first
            // difference.
            same = itemA && itemB ? sameTree(itemA, itemB, why) : (why = "array ended early", false);
        }
        // The iterators are released with std::free.
        std::free(iterA);
        std::free(iterB);
        return same;
    }
    case PLIST_DICT: {
        if (plist_dict_get_size(a) != plist_dict_get_size(b))
            return why = "dictionary sizes differ", false;
        // Binary dictionaries keep their order, so both are walked side by side.
        plist_dict_iter iterA = nullptr;
        plist_dict_iter iterB = nullptr;
        plist_dict_new_iter(a, &iterA);
        plist_dict_new_iter(b, &iterB);
        bool same = true;
        // The sizes already match, so both walks run out together, at which point a null key
        // breaks the loop.
        while (same) {
            char *keyA = nullptr;
            char *keyB = nullptr;
            plist_t valueA = nullptr;
            plist_t valueB = nullptr;
            plist_dict_next_item(a, iterA, &keyA, &valueA);
            plist_dict_next_item(b, iterB, &keyB, &valueB);
            if (!keyA || !keyB) {
                std::free(keyA);
                std::free(keyB);
                break;
            }
            // Keys must match in order before their values are compared.
            same = std::string(keyA) == keyB ? sameTree(valueA, valueB, why)
                                             : (why = std::string("key ") + keyA + " read as " + keyB, false);
            std::free(keyA);
            std::free(keyB);
        }
        std::free(iterA);
        std::free(iterB);
        return same;
    }
    // Any type without its own case reaches the "unexpected node" result.
    case PLIST_NONE:
        break;
    }
    return why = "unexpected node", false;
}

} // namespace tq::test
