#include "ReleasesExtension.h"

#include "ChangesManagerView.h"

#include "shell/PanelFactory.h"

namespace tq {

void registerReleasesExtension()
{
    PanelFactory::registerPanel(Panel::Changes, [](const PanelContext &context) -> QWidget * {
        if (!context.changelog)
            return nullptr;
        return new ChangesManagerView(context);
    }, PanelReuse::Keep);
}

} // namespace tq
