#include "PreviewJSONView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tq {

PreviewJSONView::PreviewJSONView(std::shared_ptr<Changelog> changelog, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog))
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Done"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace tq
