#include "templates/EditorTextView.h"
#include "templates/EditorToolbarView.h"
#include "templates/MustacheHighlighter.h"
#include "templates/MustacheTextEditor.h"
#include "templates/RichTextFileDialog.h"
#include "templates/RichTextFormatBar.h"
#include "templates/TemplateEditorView.h"
#include "templates/TemplateListRowView.h"
#include "templates/TemplateManagerView.h"
#include "templates/TemplateRTFEditorView.h"
#include "templates/TemplateTitleEditor.h"
#include "templates/TemplateTranslationList.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/NewDocument.h"
#include "model/PublishTarget.h"
#include "model/Template.h"
#include "platform/UserDefaults.h"
#include "richtext/RtfdPackage.h"
#include "shell/TemplateState.h"
#include "shell/TrashShowState.h"
#include "style/Appearance.h"
#include "templates/RichTextSync.h"
#include "templates/RichTextTransfer.h"
#include "templates/TemplateEditSession.h"

#include "config/LanguageChooserView.h"
#include "config/TranslationRow.h"
#include "config/TrashedEntryBar.h"
#include "model/Localization.h"
#include "previews/MarkdownView.h"
#include "previews/PreviewRtfView.h"

#include "TabChain.h"
#include "TestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tq;

namespace {

struct Panels : ::testing::Test
{
    ChangelogPtr changelog = newDefaultChangelog();
    TrashShowState trash;
    TemplateState state;
    QToolBar toolBar;
    QList<std::pair<Panel, PanelMemory>> switches;
    QStringList messages;

    void SetUp() override
    {
        UserDefaults::standard().clear();
        RichTextFileDialog::setAnswerForTesting({});
    }
    void TearDown() override { RichTextFileDialog::setAnswerForTesting({}); }

    TemplatePanelServices services()
    {
        TemplatePanelServices s;
        s.changelog = changelog;
        s.trashShowState = &trash;
        s.templateState = &state;
        s.toolBar = &toolBar;
        s.switchPanel = [this](Panel panel, PanelMemory memory) { switches.append({panel, memory}); };
        s.showMessage = [this](const QString &title, const QString &text, const QString &detail) {
            messages.append(title + " | " + text + " | " + detail);
        };
        return s;
    }

    QStringList listedTitles(const TemplateManagerView &view)
    {
        QStringList titles;
        for (TemplateListRowView *row : view.rows())
            titles.append(row->rowTemplate()->title());
        return titles;
    }

    static void settle(int ms = 20) { QTest::qWait(ms); }
};

TemplatePtr byTitle(const Changelog &changelog, const QString &title)
{
    for (const TemplatePtr &templ : changelog.templates()) {
        if (templ->title() == title)
            return templ;
    }
    return nullptr;
}

} // namespace

TEST_F(Panels, AddMenuOffersEveryKindAndKeepsTheSelection)
{
    TemplateManagerView view(services());
    EXPECT_EQ(listedTitles(view), (QStringList{"HTML", "Markdown", "Rich Text"}));
    const TemplatePtr selected = view.selection();
    ASSERT_TRUE(selected);

    const QList<QAction *> actions = view.addButton()->menu()->actions();
    QStringList labels;
    for (QAction *action : actions)
        labels.append(action->text());
    EXPECT_EQ(labels, (QStringList{"Custom Text", "Custom Text (grouped)", "Custom Markdown",
                                   "Custom Markdown (grouped)", "Custom HTML", "Custom HTML (grouped)",
                                   "Custom Rich Text", "Custom Rich Text (grouped)"}));

    const struct {
        int action;
        const char *title;
        const char *type;
        const char *fileType;
    } cases[] = {
        {0, "Text  Template 4", "Text", "txt"},
        {5, "HTML grouped Template 5", "HTML", "html"},
        {2, "Markdown  Template 6", "Markdown", "md"},
        {7, "Rich Text grouped Template 7", "Rich Text", "rtfd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        actions.at(c.action)->trigger();
        const TemplatePtr created = byTitle(*changelog, c.title);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->type(), c.type);
        EXPECT_EQ(created->fileType(), c.fileType);
        EXPECT_TRUE(view.rowFor(created));
        EXPECT_EQ(view.selection(), selected);
    }
    // Listed by kind, the document's order within a kind.
    QStringList kinds;
    for (TemplateListRowView *row : view.rows())
        kinds.append(row->rowTemplate()->type());
    EXPECT_EQ(kinds, (QStringList{"HTML", "HTML", "Markdown", "Markdown", "Rich Text", "Rich Text", "Text"}));
}

TEST_F(Panels, SelectionIsRememberedAcrossPanelsAndPublished)
{
    const TemplatePtr created = changelog->createTemplate("Text");
    UserDefaults::standard().setLastTemplateSelection(created->idText());
    QSignalSpy viewChanges(changelog.get(), &Changelog::viewStateChanged);
    {
        TemplateManagerView view(services());
        EXPECT_EQ(view.selection(), created);
        EXPECT_EQ(state.selectedTemplate(), created);
        EXPECT_EQ(changelog->currentRichTextContext().textTemplate, created);
        EXPECT_EQ(changelog->currentRichTextContext().lang, "default");
        EXPECT_EQ(view.editor()->editedTemplate(), created);

        const TemplatePtr html = changelog->templates().value("HTML");
        view.list()->setCurrentRow(int(view.rows().indexOf(view.rowFor(html))));
        EXPECT_EQ(view.selection(), html);
        EXPECT_EQ(UserDefaults::standard().lastTemplateSelection(), html->idText());
        EXPECT_EQ(state.selectedTemplate(), html);
    }
    // The panel comes back (another panel was shown in between): the same
    // template, and since it is already the published one nothing is sent.
    viewChanges.clear();
    const RichTextContext before = changelog->currentRichTextContext();
    TemplateManagerView again(services());
    EXPECT_EQ(again.selection(), changelog->templates().value("HTML"));
    EXPECT_EQ(viewChanges.count(), 0);
    EXPECT_EQ(changelog->currentRichTextContext().textTemplate, before.textTemplate);

    // An identifier of another document falls back to the first template.
    UserDefaults::standard().setLastTemplateSelection(QUuid::createUuid().toString());
    state.setSelectedTemplate(nullptr);
    const ChangelogPtr other = newDefaultChangelog();
    changelog = other;
    TemplateManagerView fresh(services());
    EXPECT_EQ(fresh.selection(), other->templates().first());
}

TEST_F(Panels, TrashAndDeleteControlsFollowTheRules)
{
    const TemplatePtr free = changelog->createTemplate("Markdown");
    const TemplatePtr published = changelog->createTemplate("Text");
    auto target = std::make_shared<PublishTarget>();
    target->setTemplateID(published->id());
    changelog->config()->setTargets({target});
    TemplateManagerView view(services());

    const struct {
        const char *name;
        TemplatePtr templ;
        bool enabled;
    } cases[] = {
        {"default", changelog->templates().value("Markdown"), false},
        {"published", published, false},
        {"created", free, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.select(c.templ);
        EXPECT_EQ(view.trashButton()->isEnabled(), c.enabled);
        QMenu *menu = view.contextMenuFor(c.templ);
        EXPECT_EQ(menu->actions().first()->text(), "Move the template to the trash");
        EXPECT_EQ(menu->actions().first()->isEnabled(), c.enabled);
        delete menu;
    }

    // The context menu moves to the trash; it does not delete.
    view.select(free);
    QMenu *menu = view.contextMenuFor(free);
    menu->actions().first()->trigger();
    delete menu;
    EXPECT_TRUE(free->trash());
    EXPECT_TRUE(changelog->templateWithId(free->id()));
    // Hidden trash: the row goes and another template is selected.
    EXPECT_FALSE(view.rowFor(free));
    ASSERT_TRUE(view.selection());
    EXPECT_FALSE(view.selection()->trash());

    // Shown trash: Delete and Undo under the row.
    trash.setTrashShow(true);
    TemplateListRowView *row = view.rowFor(free);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->deleteButton()->isVisibleTo(row));
    row->undoButton()->click();
    EXPECT_FALSE(free->trash());
    EXPECT_FALSE(view.rowFor(free)->deleteButton()->isVisibleTo(view.rowFor(free)));
}

TEST_F(Panels, DeletingTheSelectionSelectsANeighbour)
{
    const TemplatePtr first = changelog->createTemplate("Text");
    const TemplatePtr second = changelog->createTemplate("Text");
    const TemplatePtr published = changelog->createTemplate("HTML");
    auto target = std::make_shared<PublishTarget>();
    target->setTemplateID(published->id());
    changelog->config()->setTargets({target});
    trash.setTrashShow(true);
    TemplateManagerView view(services());

    // A template a target publishes stays, trashed or not.
    changelog->templates().value(published->idText())->setTrash(true);
    emit changelog->contentChanged();
    EXPECT_FALSE(view.rowFor(published)->deleteButton()->isEnabled());
    view.deleteForGood(published);
    EXPECT_TRUE(changelog->templateWithId(published->id()));

    TemplateEditSession::of(*changelog)->setTrash(first, true);
    view.select(first);
    const QList<TemplateListRowView *> rows = view.rows();
    const qsizetype index = rows.indexOf(view.rowFor(first));
    const TemplatePtr expected = rows.at(index + 1 < rows.size() ? index + 1 : index - 1)->rowTemplate();
    view.rowFor(first)->deleteButton()->click();
    EXPECT_FALSE(changelog->templateWithId(first->id()));
    EXPECT_EQ(view.selection(), expected);
    EXPECT_EQ(view.editor()->editedTemplate(), expected);

    // A default of a new document in the trash (as a file may hold it) is
    // not stored under its identifier: Delete is off and takes nothing.
    const TemplatePtr builtIn = changelog->templates().value("Markdown");
    builtIn->setTrash(true);
    emit changelog->contentChanged();
    EXPECT_FALSE(view.rowFor(builtIn)->deleteButton()->isEnabled());
    view.deleteForGood(builtIn);
    EXPECT_EQ(changelog->templates().value("Markdown"), builtIn);

    // The last template gone: the empty state.
    changelog->config()->setTargets({});
    TemplateMap madeHere = changelog->templates();
    for (const char *kind : {"Markdown", "HTML", "Rich Text"})
        madeHere.remove(QString::fromLatin1(kind));
    changelog->setTemplates(madeHere);
    for (const TemplatePtr &templ : changelog->templates().values()) {
        view.select(templ);
        view.deleteForGood(templ);
    }
    EXPECT_TRUE(changelog->templates().isEmpty());
    EXPECT_EQ(view.selection(), nullptr);
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_FALSE(view.trashButton()->isEnabled());
}

TEST_F(Panels, RenamingAndFileTypeMarkTheDocumentEditedOncePerPause)
{
    const TemplatePtr templ = changelog->createTemplate("Text");
    UserDefaults::standard().setLastTemplateSelection(templ->idText());
    TemplateManagerView view(services());
    TemplateTitleEditor *title = view.titleEditor();
    QSignalSpy edits(changelog.get(), &Changelog::contentChanged);
    title->editButton()->click();
    EXPECT_TRUE(title->isEditing());
    EXPECT_TRUE(title->fileTypeField()->isEnabled());

    QTest::keyClicks(title->titleField(), "abc");
    EXPECT_TRUE(templ->title().endsWith("abc"));
    QTest::keyClicks(title->fileTypeField(), "x");
    EXPECT_EQ(templ->fileType(), "txtx");
    EXPECT_EQ(edits.count(), 0);
    EXPECT_TRUE(edits.wait(3000));
    QTest::qWait(200);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(title->fileNameLabel()->text(), changelog->config()->changelogTitle() + ".txtx");

    // Another template: editing ends a moment later; rich text keeps its file type.
    const TemplatePtr rich = changelog->templates().value("Rich Text");
    view.select(rich);
    EXPECT_FALSE(title->fileTypeField()->isEnabled());
    (void)QTest::qWaitFor([&] { return !title->isEditing(); });
    EXPECT_FALSE(title->isEditing());
}

TEST_F(Panels, TemplateEngineComplaintsShowUnderTheEditor)
{
    const TemplatePtr templ = changelog->createTemplate("Text");
    UserDefaults::standard().setLastTemplateSelection(templ->idText());
    TemplateManagerView view(services());
    MustacheTextEditor *editor = view.editor()->textEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->errorLabel()->isHidden());

    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"first\n{{#releases}}\nno end", "Line 2"},
        {"one\ntwo\n{{shout(appName)}}", "Line 3 · Rendering error"},
        {"{{appName}} is fine", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        editor->textEdit()->setPlainText(c.text);
        EXPECT_EQ(templ->content(), c.text); // written at once
        // The check follows once typing pauses.
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : QString();
        (void)QTest::qWaitFor([&] {
            return expected.isEmpty() ? editor->errorLabel()->isHidden()
                                      : editor->errorLabel()->text().contains(expected);
        });
        if (c.expected) {
            EXPECT_FALSE(editor->errorLabel()->isHidden());
            EXPECT_TRUE(editor->errorLabel()->text().contains(c.expected)) << editor->errorLabel()->text().toStdString();
        } else {
            EXPECT_TRUE(editor->errorLabel()->isHidden());
        }
    }
}

TEST_F(Panels, TabIsTemplateTextAndControlTabLeavesTheEditor)
{
    const TemplatePtr templ = changelog->createTemplate("Text");
    UserDefaults::standard().setLastTemplateSelection(templ->idText());
    TemplateManagerView view(services());
    view.resize(1400, 900);
    view.show();
    QApplication::setActiveWindow(&view);
    QPlainTextEdit *text = view.editor()->textEditor()->textEdit();
    text->setPlainText(QString());
    text->setFocus(Qt::OtherFocusReason);
    if (!text->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_TRUE(text->toolTip().contains(QStringLiteral("Tab")));
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClicks(text, QStringLiteral("{{appName}}"));
    EXPECT_EQ(templ->content(), QStringLiteral("\t{{appName}}"));
    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(text->hasFocus());
    EXPECT_EQ(templ->content(), QStringLiteral("\t{{appName}}"));
}

TEST_F(Panels, RichTextEditorImportAndExport)
{
    const TemplatePtr rich = changelog->templates().value("Rich Text");
    UserDefaults::standard().setLastTemplateSelection(rich->idText());
    TemplateManagerView view(services());
    EditorTextView *editor = view.editor()->richTextEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), rich->contentRTFD().text());

    // Typing reaches the template after a pause.
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" typed");
    (void)QTest::qWaitFor([&] { return rich->contentRTFD().text().endsWith(" typed"); });
    EXPECT_TRUE(rich->contentRTFD().text().endsWith(" typed"));

    // Typing not yet written, then an import: the typing goes in first, the
    // import replaces it and shows.
    cursor.insertText(" more");
    QTemporaryDir dir;
    RichTextFileDialog::setAnswerForTesting([](RichTextFileDialog::Purpose) -> std::optional<QString> {
        return test::testDataPath("templates/writer-template.rtf");
    });
    QSignalSpy edits(changelog.get(), &Changelog::contentChanged);
    view.editor()->richTextToolbar()->importFile();
    EXPECT_TRUE(rich->contentRTFD().text().contains("Release notes of {{appName}}"));
    EXPECT_EQ(editor->toPlainText(), rich->contentRTFD().text());
    EXPECT_GE(edits.count(), 1);
    QTest::qWait(int(RichTextSync::kWriteDelay * 1000) + 150);
    EXPECT_TRUE(rich->contentRTFD().text().contains("Release notes of {{appName}}"));

    // A file that is no rich text: a message, the template unchanged.
    const AttributedString kept = rich->contentRTFD();
    QFile bad(dir.filePath("bad.rtf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("plain words");
    bad.close();
    RichTextFileDialog::setAnswerForTesting([&](RichTextFileDialog::Purpose) -> std::optional<QString> {
        return bad.fileName();
    });
    view.editor()->richTextToolbar()->importFile();
    EXPECT_EQ(rich->contentRTFD(), kept);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("Import Rich Text File"));

    // Export: a package and a single file, both read back equal.
    for (const QString &name : {QStringLiteral("out"), QStringLiteral("out.rtf")}) {
        SCOPED_TRACE(name.toStdString());
        RichTextFileDialog::setAnswerForTesting([&](RichTextFileDialog::Purpose purpose) -> std::optional<QString> {
            EXPECT_EQ(purpose, RichTextFileDialog::Purpose::Export);
            return dir.filePath(name);
        });
        view.editor()->richTextToolbar()->exportFile();
        const std::optional<AttributedString> back =
            RichTextTransfer::importFile(RichTextTransfer::exportPath(dir.filePath(name)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text(), rich->contentRTFD().text());
    }
    // An export that cannot be written: a message.
    RichTextFileDialog::setAnswerForTesting([&](RichTextFileDialog::Purpose) -> std::optional<QString> {
        return dir.filePath("bad.rtf/inside.rtf");
    });
    view.editor()->richTextToolbar()->exportFile();
    EXPECT_EQ(messages.size(), 2);
    // Cancelling changes nothing.
    RichTextFileDialog::setAnswerForTesting([](RichTextFileDialog::Purpose) { return std::nullopt; });
    view.editor()->richTextToolbar()->importFile();
    EXPECT_EQ(messages.size(), 2);

    // The pencil opens the rich-text panel without remembering it.
    view.editor()->richTextToolbar()->openButton()->click();
    ASSERT_FALSE(switches.isEmpty());
    EXPECT_EQ(switches.last().first, Panel::RtfTemplate);
    EXPECT_EQ(switches.last().second, PanelMemory::Forget);
}

TEST_F(Panels, RichTextPanelEditsItsOwnDocumentsTemplate)
{
    const TemplatePtr rich = changelog->templates().value("Rich Text");
    // Another document's template is selected app-wide.
    const ChangelogPtr other = newDefaultChangelog();
    state.setSelectedTemplate(other->templates().value("Rich Text"));
    RichTextContext context;
    context.textTemplate = rich;
    changelog->setCurrentRichTextContext(context);

    {
        TemplateRTFEditorView panel(services());
        EXPECT_EQ(panel.shownTemplate(), rich);
        ASSERT_TRUE(panel.editor());
        EXPECT_EQ(panel.editor()->toPlainText(), rich->contentRTFD().text());
        // A change made elsewhere shows while nothing is typed.
        TemplateEditSession::of(*changelog)->replaceRichText(rich, AttributedString("from elsewhere"));
        (void)QTest::qWaitFor([&] { return panel.editor()->toPlainText() == "from elsewhere"; });
        EXPECT_EQ(panel.editor()->toPlainText(), "from elsewhere");
        QTextCursor cursor(panel.editor()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("!");
    } // leaving the panel keeps what was typed
    EXPECT_EQ(rich->contentRTFD().text(), "from elsewhere!");
    EXPECT_EQ(other->templates().value("Rich Text")->contentRTFD().text().contains("from elsewhere"), false);

    // A context that names no template of this document: nothing to edit.
    changelog->setCurrentRichTextContext(RichTextContext{});
    TemplateRTFEditorView empty(services());
    EXPECT_EQ(empty.editor(), nullptr);
}

TEST_F(Panels, TranslationDeletedForGoodMarksTheDocumentInEveryKind)
{
    for (const QString &kind : {QStringLiteral("Text"), QStringLiteral("Rich Text")}) {
        SCOPED_TRACE(kind.toStdString());
        const TemplatePtr templ = changelog->createTemplate(kind);
        templ->addTranslation("de", *changelog);
        templ->addTranslation("fr", *changelog);
        ASSERT_EQ(templ->translations().size(), 2);
        const LocalizationPtr de = firstWithLocale(templ->translations(), "de");
        de->setTrash(true);

        trash.setTrashShow(false);
        TemplateEditorView editor(services(), templ);
        EXPECT_TRUE(editor.findChildren<TrashedEntryBar *>().isEmpty());
        trash.setTrashShow(true);
        const QList<TrashedEntryBar *> bars = editor.findChildren<TrashedEntryBar *>();
        ASSERT_EQ(bars.size(), 1);

        QSignalSpy edits(changelog.get(), &Changelog::contentChanged);
        bars.first()->deleteButton()->click();
        (void)QTest::qWaitFor([&] { return !hasTranslation(templ->translations(), "de"); }); // the bar acts once the click is over
        EXPECT_FALSE(hasTranslation(templ->translations(), "de"));
        EXPECT_TRUE(hasTranslation(templ->translations(), "fr"));
        EXPECT_EQ(edits.count(), 1);
        (void)QTest::qWaitFor([&] { return editor.findChildren<TrashedEntryBar *>().isEmpty(); });
        EXPECT_TRUE(editor.findChildren<TrashedEntryBar *>().isEmpty());
    }
}

TEST_F(Panels, MarkdownPreviewFillsThePreviewLanguageAndShowsRawText)
{
    const TemplatePtr templ = changelog->createTemplate("Markdown");
    templ->setContent("# {{appName}} base");
    templ->addTranslation("de", *changelog);
    const LocalizationPtr de = firstWithLocale(templ->translations(), "de");
    de->setTranslation("# {{appName}} deutsch");
    de->setTrash(true); // in the trash, still the text of its language

    TemplateEditorView editor(services(), templ);
    ASSERT_TRUE(editor.markdownView());
    EXPECT_EQ(editor.filledText(), "# MyApp base");
    changelog->config()->setCurrentLanguageLocale("de");
    emit changelog->viewStateChanged();
    EXPECT_EQ(editor.filledText(), "# MyApp deutsch");

    editor.rawSwitch()->setChecked(true);
    EXPECT_EQ(editor.rawView()->toPlainText(), "# MyApp deutsch");
    EXPECT_TRUE(editor.rawView()->isVisibleTo(&editor));
    // While "Raw" is on, edits leave the raw text as it stands.
    de->setTranslation("# {{appName}} neu");
    emit changelog->contentChanged();
    EXPECT_EQ(editor.rawView()->toPlainText(), "# MyApp deutsch");
    EXPECT_EQ(editor.filledText(), "# MyApp deutsch");
    editor.rawSwitch()->setChecked(false);
    EXPECT_FALSE(editor.rawView()->isVisibleTo(&editor));
    EXPECT_TRUE(editor.markdownView()->pageHtml().contains("MyApp deutsch"));
    emit changelog->contentChanged();
    EXPECT_EQ(editor.filledText(), "# MyApp neu");

    // An engine error is the preview's text.
    TemplateEditSession::of(*changelog)->setContent(templ, "{{#releases}}");
    de->setTranslation("{{#releases}}");
    emit changelog->contentChanged();
    EXPECT_TRUE(editor.filledText().startsWith("🐞 "));
}

// The document asks for its pending edits before its window decides whether
// to ask about saving: the typing in the editor is announced then.
TEST_F(Panels, FlushingTheDocumentAnnouncesPendingTyping)
{
    const TemplatePtr templ = changelog->createTemplate("Text");
    UserDefaults::standard().setLastTemplateSelection(templ->idText());
    QWidget window;
    TemplatePanelServices s = services();
    s.window = &window;
    auto *view = new TemplateManagerView(s, &window);
    QSignalSpy edits(changelog.get(), &Changelog::contentChanged);
    view->editor()->textEditor()->textEdit()->insertPlainText("typed just now");
    EXPECT_EQ(edits.count(), 0);
    bool editedWhenClosing = false;
    QObject::connect(changelog.get(), &Changelog::contentChanged, &window, [&] { editedWhenClosing = true; });
    changelog->flushPendingEdits();
    EXPECT_TRUE(editedWhenClosing);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_TRUE(templ->content().contains("typed just now"));
}

// A package is a folder: the import dialog takes it as the chosen file
// instead of opening it, and passes plain files through.
TEST_F(Panels, ImportDialogTakesAPackageFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(RtfdPackage::write(AttributedString("packaged"), dir.filePath("pkg.rtfd")));
    QFile single(dir.filePath("single.rtf"));
    ASSERT_TRUE(single.open(QIODevice::WriteOnly));
    single.write(richTextFileData(AttributedString("single")));
    single.close();

    for (const QString &name : {QStringLiteral("pkg.rtfd"), QStringLiteral("single.rtf")}) {
        SCOPED_TRACE(name.toStdString());
        RichTextFileDialog dialog(RichTextFileDialog::Purpose::Import);
        dialog.setDirectory(dir.path());
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(name);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(QFileInfo(dialog.chosenPath()).canonicalFilePath(), QFileInfo(dir.filePath(name)).canonicalFilePath());
    }
}

TEST_F(Panels, MustacheTagsAreColouredByRole)
{
    QTextDocument document;
    document.setPlainText("a {{name}} {{# list }}x{{/list}} {{{raw}}}\n{{! a comment\nover lines }} b {{^none}}");
    MustacheHighlighter highlighter(&document);
    highlighter.rehighlight();

    // The colour at a position of the text.
    const auto colorAt = [&document](int position) -> QColor {
        const QTextBlock block = document.findBlock(position);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (position - block.position() >= range.start && position - block.position() < range.start + range.length)
                return range.format.foreground().color();
        }
        return {};
    };
    const QString text = document.toPlainText();
    const QColor variable = colorAt(int(text.indexOf("name")));
    const QColor section = colorAt(int(text.indexOf("list")));
    const QColor comment = colorAt(int(text.indexOf("comment")));
    EXPECT_TRUE(variable.isValid());
    EXPECT_TRUE(section.isValid());
    EXPECT_TRUE(comment.isValid());
    EXPECT_NE(variable, section);
    EXPECT_NE(section, comment);
    EXPECT_EQ(colorAt(int(text.indexOf("/list"))), section);
    EXPECT_EQ(colorAt(int(text.indexOf("^none"))), section);
    EXPECT_EQ(colorAt(int(text.indexOf("raw"))), variable);
    EXPECT_EQ(colorAt(int(text.indexOf("over lines"))), comment); // the comment's second line
    EXPECT_FALSE(colorAt(int(text.indexOf(" b "))).isValid());
    EXPECT_FALSE(colorAt(0).isValid());
}

// The white-background switch is offered outside the light appearance and
// follows a theme switch at once.
TEST_F(Panels, WhiteBackgroundSwitchOutsideTheLightAppearance)
{
    const TemplatePtr rich = changelog->templates().value("Rich Text");
    const struct {
        Appearance::Theme theme;
        bool offered;
    } cases[] = {{Appearance::Theme::Dark, true}, {Appearance::Theme::Light, false}, {Appearance::Theme::System, true}};
    TemplateEditorView editor(services(), rich);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.theme));
        Appearance::instance().chooseTheme(c.theme);
        EXPECT_EQ(editor.richTextToolbar()->whiteSwitch()->isVisibleTo(&editor), c.offered);
        TemplateEditorView fresh(services(), rich);
        EXPECT_EQ(fresh.richTextToolbar()->whiteSwitch()->isVisibleTo(&fresh), c.offered);
    }
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
}

TEST_F(Panels, RichTextAreaAndPreviewsFollowTheWhiteBackgroundSwitch)
{
    const TemplatePtr rich = changelog->templates().value("Rich Text");
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    TemplateEditorView editor(services(), rich);
    RichTextContext context;
    context.textTemplate = rich;
    changelog->setCurrentRichTextContext(context);
    TemplateRTFEditorView panel(services());
    EditorTextView *area = editor.richTextEditor();
    QCheckBox *toolbarSwitch = editor.richTextToolbar()->whiteSwitch();

    const auto shows = [&](bool white) {
        EXPECT_EQ(area->whiteBackground(), white);
        EXPECT_EQ(area->palette().color(QPalette::Base) == QColor(Qt::white), white);
        EXPECT_EQ(area->palette().color(QPalette::Text) == QColor(Qt::black), white);
        EXPECT_EQ(editor.richTextPreview()->textView()->palette().color(QPalette::Base) == QColor(Qt::white), white);
        // The panel's own editor stays on white either way.
        EXPECT_TRUE(panel.editor()->whiteBackground());
    };
    {
        SCOPED_TRACE("off at first");
        shows(false);
    }
    toolbarSwitch->setChecked(true);
    {
        SCOPED_TRACE("on from the editor's toolbar");
        shows(true);
    }
    panel.whiteSwitch()->setChecked(false);
    {
        SCOPED_TRACE("off from the rich-text panel");
        shows(false);
    }
    TemplateEditorView later(services(), rich);
    EXPECT_FALSE(later.richTextEditor()->whiteBackground());

    // The previews beside the rich-text editors wait half as long as the tabs.
    EXPECT_EQ(editor.richTextPreview()->delaySeconds(), PreviewRtfView::kEditorDelay);
    EXPECT_EQ(panel.preview()->delaySeconds(), PreviewRtfView::kEditorDelay);
    EXPECT_EQ(PreviewRtfView(changelog, rich).delaySeconds(), PreviewRtfView::kDelay);
}

// Translations added while the editor is shown are reached by Tab below the
// language chooser, top to bottom, before what follows the list.
TEST_F(Panels, TabReachesTranslationsAddedLaterWhereTheyAreShown)
{
    TemplatePtr templ;
    for (const TemplatePtr &each : changelog->templates()) {
        if (!each->isRichText())
            templ = each;
    }
    ASSERT_NE(templ, nullptr);
    templ->setTranslations({});
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *list = new TemplateTranslationList(services(), templ, &window);
    auto *after = new QLineEdit(&window);
    column->addWidget(before);
    column->addWidget(list, 1);
    column->addWidget(after);
    window.resize(600, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (const char *code : {"de", "fr", "es"})
        list->languageChooser()->chooseLanguage(QString::fromLatin1(code));
    settle();
    QList<TranslationRow *> rows = list->findChildren<TranslationRow *>();
    ASSERT_EQ(rows.size(), 3);
    std::sort(rows.begin(), rows.end(), [list](const TranslationRow *a, const TranslationRow *b) {
        return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });

    list->languageChooser()->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> reached = test::tabRound(Qt::Key_Tab, 12);
    QList<qsizetype> at;
    for (TranslationRow *row : rows)
        at.append(reached.indexOf(row));
    const qsizetype afterAt = reached.indexOf(after);
    EXPECT_TRUE(at.first() > 0 && std::is_sorted(at.begin(), at.end()) && afterAt > at.last())
        << test::described(reached);
}

// The keyboard passes through the format bar's font and size fields without
// choosing what they show: the selection keeps its sizes and the focus goes
// where Tab sent it. A size chosen in the field still applies, and gives the
// text the keyboard back.
TEST(RichTextFormatBar, TabPassesThroughTheFieldsWithoutApplyingThem)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *editor = new QTextEdit(&window);
    auto *bar = new RichTextFormatBar(editor, &window);
    column->addWidget(bar);
    column->addWidget(editor, 1);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Two words of different fonts and sizes, the selection across both.
    QTextCursor cursor(editor->document());
    QTextCharFormat small;
    small.setFontFamilies({QStringLiteral("DejaVu Serif")});
    small.setFontPointSize(12);
    cursor.insertText(QStringLiteral("small "), small);
    QTextCharFormat large;
    large.setFontFamilies({QStringLiteral("Liberation Sans")});
    large.setFontPointSize(24);
    cursor.insertText(QStringLiteral("large"), large);
    cursor.setPosition(1);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Each run of text's font and size.
    const auto sizes = [editor] {
        QStringList found;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                found.append(format.fontFamilies().toStringList().join(QLatin1Char(',')) + QLatin1Char(' ')
                             + QString::number(format.fontPointSize()));
            }
        }
        return found.join(QStringLiteral(" | ")).toStdString();
    };
    const std::string before = sizes();

    for (QWidget *field : {static_cast<QWidget *>(bar->fontBox()), static_cast<QWidget *>(bar->sizeBox())}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus(Qt::TabFocusReason);
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(sizes(), before);
        QWidget *to = QApplication::focusWidget();
        EXPECT_TRUE(to && to != editor && bar->isAncestorOf(to) && to != from) << test::described({from, to});
    }

    bar->sizeBox()->setFocus(Qt::TabFocusReason);
    bar->sizeBox()->lineEdit()->selectAll();
    QTest::keyClicks(bar->sizeBox()->lineEdit(), QStringLiteral("18"));
    QTest::keyClick(bar->sizeBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sizes(), "DejaVu Serif 12 | DejaVu Serif 18 | Liberation Sans 18 | Liberation Sans 24");
    EXPECT_EQ(QApplication::focusWidget(), editor);
}
