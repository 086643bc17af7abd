/*
 * Holds either a value or the ArchiveError that prevented it. ok() is true exactly when no error
 * is held, and a failed result's value() is a default-constructed T.
 */
#pragma once

#include "archive/ArchiveError.h"

#include <optional>
#include <utility>

namespace tq::archive {

// Either a value or the error that prevented it.
template<class T>
class ArchiveResult
{
public:
    ArchiveResult(T value) : m_value(std::move(value)) {}
    ArchiveResult(ArchiveError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return m_value; }
    T &&value() && { return std::move(m_value); }
    // Call only when ok() is false, since it dereferences the optional error.
    const ArchiveError &error() const { return *m_error; }

private:
    T m_value{};
    std::optional<ArchiveError> m_error;
};

} // namespace tq::archive
