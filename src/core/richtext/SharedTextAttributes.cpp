#include "richtext/SharedTextAttributes.h"

namespace tq {

SharedTextAttributes::SharedTextAttributes(const TextAttributes &attributes)
{
    if (!attributes.isEmpty())
        m_data = new Data(attributes);
}

SharedTextAttributes::SharedTextAttributes(TextAttributes &&attributes)
{
    if (!attributes.isEmpty())
        m_data = new Data(std::move(attributes));
}

const TextAttributes &SharedTextAttributes::empty()
{
    static const TextAttributes attributes;
    return attributes;
}

} // namespace tq
