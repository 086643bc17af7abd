#pragma once

#include <QtGlobal>

namespace tq {

// Tells whether a model object's archived state changed: a number taken from
// one process-wide counter when the object is made and again on every edit
// of an archived field (touch()). Two equal numbers therefore mean the same
// object, not edited in between; an object made later at the same address
// never repeats an earlier number, and a copied object gets a number of its
// own.
class Revision
{
public:
    Revision() : m_value(next()) {}
    Revision(const Revision &) : m_value(next()) {}
    Revision &operator=(const Revision &)
    {
        touch();
        return *this;
    }

    quint64 value() const { return m_value; }
    void touch() { m_value = next(); }

private:
    static quint64 next();

    quint64 m_value;
};

} // namespace tq
