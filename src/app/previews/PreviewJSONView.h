#pragma once

#include <QWidget>

#include <memory>

namespace tq {

class Changelog;

// The placeholder pane of a "JSON" template.
class PreviewJSONView : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewJSONView(std::shared_ptr<Changelog> changelog, QWidget *parent = nullptr);

private:
    std::shared_ptr<Changelog> m_changelog;
};

} // namespace tq
