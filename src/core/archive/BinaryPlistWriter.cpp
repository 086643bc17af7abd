/*
 * Turns a libplist tree into a PlistTree and lets the tree serialize itself. writeBinaryPlist
 * converts the root, then drains a stack of containers whose children are still to be taken over.
 * convert gives each container its id as soon as it is met and queues it, and convertItems later
 * fills it with setItems. Strings and dictionary keys go through tree.string, which hands back an
 * id. Any node with no binary form stops the work and yields an empty array.
 */
#include "archive/BinaryPlistWriter.h"

#include "archive/PlistTree.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace tq::archive {

using detail::PlistTree;

namespace {

// The tree's value for node; containers are queued on pending so that their
// items are taken over later, without recursion.
bool convert(PlistTree &tree, plist_t node, std::vector<std::pair<plist_t, std::uint32_t>> &pending,
             PlistTree::Value &value)
{
    // Types not listed below fall through to false, which makes writeBinaryPlist return an empty
    // array.
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        // A null text pointer becomes an empty string rather than a failure.
        value = PlistTree::Value::string(
            tree.string(text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString()));
        return true;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        value = PlistTree::Value::boolean(flag != 0);
        return true;
    }
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        value = PlistTree::Value::integer(number);
        return true;
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        value = PlistTree::Value::real(number);
        return true;
    }
    case PLIST_DATE: {
        // libplist keeps dates as seconds and microseconds since 2001-01-01,
        // the reference date of the binary format.
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // For example, 10 seconds and 500000 microseconds give 10.5.
        value = PlistTree::Value::date(static_cast<double>(seconds) + static_cast<double>(microseconds) / 1000000.0);
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        // The tree outlives the writing: its bytes need no copy.
        value = PlistTree::Value::data(
            tree.data(bytes ? QByteArray::fromRawData(bytes, static_cast<qsizetype>(length)) : QByteArray()));
        return true;
    }
    case PLIST_UID: {
        std::uint64_t number = 0;
        plist_get_uid_val(node, &number);
        value = PlistTree::Value::uid(number);
        return true;
    }
    case PLIST_ARRAY:
    case PLIST_DICT: {
        // The container gets its id now so the parent can refer to it. Its items are filled only
        // when writeBinaryPlist pops it from pending.
        const std::uint32_t container = tree.newContainer();
        value = plist_get_node_type(node) == PLIST_ARRAY ? PlistTree::Value::array(container)
                                                         : PlistTree::Value::dictionary(container);
        pending.emplace_back(node, container);
        return true;
    }
    default:
        break;
    }
    return false;
}

// Converts the children of one array or dictionary, in order, into items, a scratch buffer shared
// across calls and cleared first. Nested containers met here are pushed onto pending. It returns
// false when no iterator could be made or a child has no binary form.
bool convertItems(PlistTree &tree, plist_t node, std::uint32_t container,
                  std::vector<std::pair<plist_t, std::uint32_t>> &pending, std::vector<PlistTree::Entry> &items)
{
    items.clear();
    bool ok = true;
    if (plist_get_node_type(node) == PLIST_ARRAY) {
        // The iterator walks the children in order; indexing would be
        // linear per item on arrays that have no index cache.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        ok = iter != nullptr;
        while (ok) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            PlistTree::Value value;
            ok = convert(tree, item, pending, value);
            // Array entries carry key id 0. After a failed child the entry is still appended, but
            // the loop stops and setItems is skipped.
            items.emplace_back(0, value);
        }
        std::free(iter);
    } else {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        ok = iter != nullptr;
        while (ok) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A missing key or item ends the walk. The key string is the caller's to free, even
            // here.
            if (!key || !item) {
                std::free(key);
                break;
            }
            const std::uint32_t keyId = tree.string(QString::fromUtf8(key));
            std::free(key);
            PlistTree::Value value;
            ok = convert(tree, item, pending, value);
            items.emplace_back(keyId, value);
        }
        std::free(iter);
    }
    // Only a fully converted container gets its items.
    if (ok)
        tree.setItems(container, items.data(), items.size());
    return ok;
}

} // namespace

QByteArray writeBinaryPlist(plist_t root)
{
    if (!root)
        return {};
    PlistTree tree;
    std::vector<std::pair<plist_t, std::uint32_t>> pending;
    std::vector<PlistTree::Entry> items;
    PlistTree::Value top;
    if (!convert(tree, root, pending, top))
        return {};
    // Popping the last queued container avoids recursion, so deep nesting never grows the call
    // stack. Each popped container may push its own nested ones.
    while (!pending.empty()) {
        const auto [node, container] = pending.back();
        pending.pop_back();
        if (!convertItems(tree, node, container, pending, items))
            return {};
    }
    // Serializes the whole tree, starting from the top value.
    return tree.toBinary(top);
}

} // namespace tq::archive
