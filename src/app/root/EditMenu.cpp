/*
 * Replaces Qt's context menu on line edits, plain text edits and rich text edits. An
 * application-wide event filter catches each ContextMenu event and maps the receiving widget to
 * its field. It reads what that field can do now into FieldActions and builds a self-deleting
 * popup whose items are enabled from those flags. Every action holds a QPointer, so a field
 * destroyed while its menu is open is skipped. Fields with a partial-edit rule check that rule
 * again when cut or paste is picked.
 */
#include "app/root/EditMenu.h"

#include "base/Localization.h"
#include "ui/kit/PartlyEditable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <functional>

namespace quorvel {
namespace {

// What a text field can do now, and how; one shape for the three kinds of field.
struct FieldActions {
    bool canUndo = false;
    bool canRedo = false;
    bool hasSelection = false;
    bool editable = false;
    // Whether the selection may be cut or pasted over (a field that lets only part of its text change
    // says no for a selection reaching outside that part).
    bool selectionEditable = true;
    // False for any echo mode but Normal, which turns off both Copy and Cut.
    bool canCopy = true;
    // Each handler does nothing once its field is gone.
    std::function<void()> undo, redo, cut, copy, paste, selectAll;
};

bool clipboardHasText()
{
    // No mime data, or data without text, disables Paste.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// Shared by the two document-based kinds, which offer the same document(), textCursor() and edit
// slots. Undo and redo also need the field to be writable. A read-only field whose document still
// has undo steps shows both items disabled.
template <typename Edit> FieldActions documentActions(Edit *edit)
{
    FieldActions actions;
    const QPointer<Edit> field(edit);
    actions.canUndo = edit->document()->isUndoAvailable() && !edit->isReadOnly();
    actions.canRedo = edit->document()->isRedoAvailable() && !edit->isReadOnly();
    actions.hasSelection = edit->textCursor().hasSelection();
    actions.editable = !edit->isReadOnly();
    actions.undo = [field] { field ? field->undo() : void(); };
    actions.redo = [field] { field ? field->redo() : void(); };
    actions.cut = [field] { field ? field->cut() : void(); };
    actions.copy = [field] { field ? field->copy() : void(); };
    actions.paste = [field] { field ? field->paste() : void(); };
    actions.selectAll = [field] { field ? field->selectAll() : void(); };
    return actions;
}

// A field that lets only part of its text change decides cut and paste itself: when the menu opens,
// and again when an item is picked, since new text may have arrived meanwhile.
void followFieldRule(FieldActions &actions, QWidget *widget)
{
    // The cast finds the rule on the same object as the widget. Widgets without it keep
    // selectionEditable true and unguarded handlers.
    const auto *rule = dynamic_cast<const ui::PartlyEditable *>(widget);
    if (!rule)
        return;
    actions.selectionEditable = rule->allowsSelectionEdit();
    const QPointer<QWidget> field(widget);
    // The rule points into the widget itself, so the QPointer is tested first. The rule is then
    // read at trigger time, not when the menu opened.
    const auto guarded = [field, rule](std::function<void()> edit) {
        return [field, rule, edit = std::move(edit)] {
            if (field && rule->allowsSelectionEdit())
                edit();
        };
    };
    // Only cut and paste change the text under the selection; undo, redo, copy and select-all stay
    // unguarded.
    actions.cut = guarded(std::move(actions.cut));
    actions.paste = guarded(std::move(actions.paste));
}

std::optional<FieldActions> fieldActions(QWidget *widget)
{
    // Tested first because QLineEdit has no document; it keeps its own undo and selection state.
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        FieldActions actions;
        const QPointer<QLineEdit> field(line);
        actions.canUndo = line->isUndoAvailable();
        actions.canRedo = line->isRedoAvailable();
        actions.hasSelection = line->hasSelectedText();
        actions.editable = !line->isReadOnly();
        // A password never leaves its field.
        actions.canCopy = line->echoMode() == QLineEdit::Normal;
        actions.undo = [field] { field ? field->undo() : void(); };
        actions.redo = [field] { field ? field->redo() : void(); };
        actions.cut = [field] { field ? field->cut() : void(); };
        actions.copy = [field] { field ? field->copy() : void(); };
        actions.paste = [field] { field ? field->paste() : void(); };
        actions.selectAll = [field] { field ? field->selectAll() : void(); };
        return actions;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return documentActions(plain);
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return documentActions(rich);
    // Null for any other widget, so the filter lets the event through to Qt's own handling.
    return std::nullopt;
}

std::optional<FieldActions> actionsOf(QWidget *widget)
{
    std::optional<FieldActions> actions = fieldActions(widget);
    if (actions)
        followFieldRule(*actions, widget);
    return actions;
}

// The text fields' editing area is their viewport for the two document kinds.
QWidget *fieldOf(QObject *watched)
{
    // The filter sees every object of the application, not only widgets.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return nullptr;
    if (qobject_cast<QLineEdit *>(widget))
        return widget;
    QWidget *parent = widget->parentWidget();
    // Only the viewport itself maps to its edit; other children of a document field give null. The
    // static_cast is sound because one of the two qobject_casts has just succeeded.
    if (parent && (qobject_cast<QPlainTextEdit *>(parent) || qobject_cast<QTextEdit *>(parent)) &&
        static_cast<QAbstractScrollArea *>(parent)->viewport() == widget)
        return parent;
    return nullptr;
}

void addItem(QMenu *menu, const char16_t *title, const QKeySequence &key, bool enabled, std::function<void()> handler)
{
    // Shown in the shortcut column only: the field handles the key itself.
    QAction *action = menu->addAction(localized(title) + u'\t' + key.toString(QKeySequence::NativeText));
    action->setEnabled(enabled);
    // The menu is the connection's context, so the connection ends when the menu is deleted.
    QObject::connect(action, &QAction::triggered, menu, std::move(handler));
}

} // namespace

EditMenu::EditMenu(QObject *parent) : QObject(parent) {}

QMenu *EditMenu::makeFor(QWidget *field)
{
    const std::optional<FieldActions> actions = actionsOf(field);
    if (!actions)
        return nullptr;
    // Parented to the field, so the menu is destroyed with it if still open.
    auto *menu = new QMenu(field);
    menu->setTitle(localized(u"Правка"));
    // Example: a writable field, a selection its rule rejects and text on the clipboard gives
    // false, so Paste is off.
    const bool pastes = actions->editable && actions->selectionEditable && clipboardHasText();
    addItem(menu, u"Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z), actions->canUndo, actions->undo);
    addItem(menu, u"Повторить", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), actions->canRedo, actions->redo);
    menu->addSeparator();
    addItem(menu, u"Вырезать", QKeySequence(Qt::CTRL | Qt::Key_X),
            actions->hasSelection && actions->editable && actions->selectionEditable && actions->canCopy, actions->cut);
    addItem(menu, u"Скопировать", QKeySequence(Qt::CTRL | Qt::Key_C), actions->hasSelection && actions->canCopy,
            actions->copy);
    addItem(menu, u"Вставить", QKeySequence(Qt::CTRL | Qt::Key_V), pastes, actions->paste);
    // Always enabled, even on an empty field.
    addItem(menu, u"Выбрать всё", QKeySequence(Qt::CTRL | Qt::Key_A), true, actions->selectAll);
    return menu;
}

bool EditMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    QWidget *field = fieldOf(watched);
    if (!field)
        return false;
    QMenu *menu = makeFor(field);
    if (!menu)
        return false;
    // popup() returns at once, so the menu frees itself when it closes instead of being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Never exec(): no nested event loop.
    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    // Consuming the event keeps Qt's own context menu from also appearing.
    return true;
}

void installEditMenu()
{
    static EditMenu *installed = nullptr;
    // Before the application object exists there is nothing to filter, and the call does nothing.
    if (installed || !qApp)
        return;
    installed = new EditMenu(qApp);
    qApp->installEventFilter(installed);
}

} // namespace quorvel
