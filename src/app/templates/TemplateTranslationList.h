#pragma once

#include "TemplatePanelServices.h"

#include "model/ModelTypes.h"

#include <QWidget>

class QVBoxLayout;

namespace tq {

class LanguageChooserView;
class Template;

// The translations of one template under its editor: the language chooser
// that adds a translation, and one translation row per translation (all of
// them while the trash is shown, else those not in the trash); under a row
// in the trash "Delete Permanently" and "Undo deletion". Deleting a
// translation for good marks the document edited, whatever the template's
// kind. Tab reaches the rows in the order they are shown, also rows made
// later.
class TemplateTranslationList : public QWidget
{
    Q_OBJECT
public:
    TemplateTranslationList(const TemplatePanelServices &services, std::shared_ptr<Template> templ,
                            QWidget *parent = nullptr);

    LanguageChooserView *languageChooser() const { return m_chooser; }
    // Rebuilds the rows from the template when its translations changed.
    void rebuild();

private:
    void rebuildRows();

    TemplatePanelServices m_services;
    std::shared_ptr<Template> m_template;
    LanguageChooserView *m_chooser;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    // What the rows show: the translations and their trash flags.
    QList<std::pair<LocalizationPtr, bool>> m_shown;
    bool m_built = false;
};

} // namespace tq
