#pragma once

#include <QObject>

#include <memory>

namespace tq {

class Template;

// The template selected last in the template list of any window; the
// rich-text template editor panel edits it.
class TemplateState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::shared_ptr<Template> selectedTemplate() const { return m_selected.lock(); }
    void setSelectedTemplate(const std::shared_ptr<Template> &templ)
    {
        m_selected = templ;
        emit selectedTemplateChanged();
    }

signals:
    void selectedTemplateChanged();

private:
    std::weak_ptr<Template> m_selected;
};

} // namespace tq
