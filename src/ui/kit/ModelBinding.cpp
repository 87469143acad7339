#include "ui/kit/ModelBinding.h"

namespace quorvel::ui {

ModelBinding::ModelBinding(QObject *view, std::function<void()> show) : QObject(view), m_show(std::move(show))
{
    refresh();
}

void ModelBinding::refresh()
{
    if (!m_writing && m_show)
        m_show();
}

void ModelBinding::write(const std::function<void()> &change)
{
    if (m_writing) {
        change();
        return;
    }
    m_writing = true;
    change();
    m_writing = false;
    // The model may have kept something else than was written (a text cut to its limit): show what it
    // holds now. Show functions compare first, so an unchanged value does not come back to the view.
    refresh();
}

} // namespace quorvel::ui
