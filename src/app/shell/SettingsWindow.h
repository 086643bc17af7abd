#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace tq {

class Changelog;
class ShellDocument;
struct SharedState;

// What a settings tab is built with: a document of its own (a fresh default
// changelog shown in no document window) and the shared state.
struct SettingsContext
{
    ShellDocument *document = nullptr;
    std::shared_ptr<Changelog> changelog;
    SharedState *shared = nullptr;
};

// The tabs of the settings window. "general" and "types" are always there (a
// placeholder until the configuration code registers them); other keys add
// tabs after them, titled by the widget's windowTitle. Register from a shell
// extension (see PanelFactory):
//
//     SettingsPages::registerPage(QStringLiteral("general"), [](const SettingsContext &c) -> QWidget * { ... });
namespace SettingsPages {
using Builder = std::function<QWidget *(const SettingsContext &)>;
void registerPage(const QString &key, Builder builder);
void unregisterPage(const QString &key);
} // namespace SettingsPages

// The settings window (Edit ▸ Settings…, Ctrl+,): one tab per settings page,
// between 400 × 300 and 1000 × 800 and never smaller than its pages need.
// Escape and Ctrl+W close it.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    SettingsWindow(std::unique_ptr<ShellDocument> document, SharedState &shared, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    QTabWidget *tabs() const { return m_tabs; }
    ShellDocument *document() const { return m_document.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<ShellDocument> m_document;
    QTabWidget *m_tabs = nullptr;
};

} // namespace tq
