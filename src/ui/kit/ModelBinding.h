#pragma once

#include <QObject>

#include <functional>

namespace quorvel::ui {

// Keeps a widget in step with a value of a model, both ways, without echo. The view shows the model's
// value now and on each of the model's change signals; its own edits go through `write`, during which
// the model's change signal is not shown back (so a typed text is never set again under the caret).
// Show functions compare before they set, so an outside change to the same value does nothing either.
//
//     auto *binding = new ModelBinding(edit, [=] { setIfDifferent(edit, settings->name()); });
//     binding->follow(settings, &AppSettings::customModesChanged);
//     connect(edit, &QLineEdit::textEdited, binding, [=](const QString &text) {
//         binding->write([&] { settings->setName(text); });
//     });
class ModelBinding : public QObject {
    Q_OBJECT
public:
    // Owned by `view`; shows the model's value at once.
    ModelBinding(QObject *view, std::function<void()> show);

    template <class Model, class Signal> void follow(const Model *model, Signal changed)
    {
        connect(model, changed, this, [this] { refresh(); });
    }

    // Shows the model's value unless the view is writing it.
    void refresh();
    // Runs a write of the view's value into the model, then shows the model's value once (it may have
    // kept something else than was written).
    void write(const std::function<void()> &change);
    bool isWriting() const { return m_writing; }

private:
    std::function<void()> m_show;
    bool m_writing = false;
};

} // namespace quorvel::ui
