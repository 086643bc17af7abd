#pragma once

#include "richtext/TextAttributes.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>

namespace tq {

// Text attributes in the shared, read-only form that runs of an attributed
// string hold them in. A copy costs a reference count, not the attributes;
// two copies of one value compare equal without looking at its fields.
// Empty attributes need no allocation and all compare equal at once.
//
// Reads go through the attributes themselves:
//     const TextAttributes &a = run.attributes;   or   run.attributes->bold
// A change makes a new value: run.attributes = run.attributes->mergedWith(x).
class SharedTextAttributes
{
public:
    // The empty attributes.
    SharedTextAttributes() = default;
    SharedTextAttributes(const TextAttributes &attributes);
    SharedTextAttributes(TextAttributes &&attributes);

    const TextAttributes &get() const { return m_data ? m_data->attributes : empty(); }
    operator const TextAttributes &() const { return get(); }
    const TextAttributes &operator*() const { return get(); }
    const TextAttributes *operator->() const { return &get(); }

    bool isEmpty() const { return !m_data; }

    // Equal values, whether or not they are the same copy.
    friend bool operator==(const SharedTextAttributes &a, const SharedTextAttributes &b)
    {
        return a.m_data == b.m_data || (a.m_data && b.m_data && a.m_data->attributes == b.m_data->attributes);
    }
    friend bool operator==(const SharedTextAttributes &a, const TextAttributes &b) { return a.get() == b; }

private:
    struct Data : QSharedData
    {
        explicit Data(TextAttributes value) : attributes(std::move(value)) {}
        const TextAttributes attributes;
    };

    static const TextAttributes &empty();

    QExplicitlySharedDataPointer<const Data> m_data;  // null for the empty attributes
};

} // namespace tq
