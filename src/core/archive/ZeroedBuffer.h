#pragma once

// Internal to the codec: a fixed-size array of zero-filled trivial values,
// one allocation without the per-element construction of a vector.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace tq::archive::detail {

template<class T>
class ZeroedBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ZeroedBuffer(std::size_t size) : m_size(size)
    {
        if (size > 0) {
            m_data = static_cast<T *>(std::calloc(size, sizeof(T)));
            if (!m_data)
                throw std::bad_alloc();
        }
    }
    ~ZeroedBuffer() { std::free(m_data); }
    ZeroedBuffer(const ZeroedBuffer &) = delete;
    ZeroedBuffer &operator=(const ZeroedBuffer &) = delete;

    std::size_t size() const { return m_size; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }

private:
    T *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace tq::archive::detail
