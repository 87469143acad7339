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
    const bool outer = !m_writing;
    m_writing = true;
    change();
    if (outer)
        m_writing = false;
}

} // namespace quorvel::ui
