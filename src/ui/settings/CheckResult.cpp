/*
 * Shows a before/after pair for a finished check: a captioned, dimmed source text cut to four
 * lines above a captioned, wrapping, selectable result. The source goes through ClampedText so it
 * is cut to the width it gets, while the result is shown whole and its height follows its width.
 */
#include "ui/settings/CheckResult.h"

#include "base/Localization.h"
#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/FieldLabel.h"

#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

constexpr double sourceOpacity = 0.66;

// Adds a nested column with 4 px between caption and text, so each pair sits tighter than the 10
// px between the two pairs.
QVBoxLayout *block(QVBoxLayout *column)
{
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(4);
    column->addLayout(inner);
    return inner;
}

// Sets only the window-text role, so the label draws in the given colour while the rest of the
// palette stays inherited.
void colour(QWidget *view, const QColor &colour)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, colour);
    view->setPalette(palette);
}

} // namespace

CheckResult::CheckResult(const QString &source, const QString &result, QWidget *parent)
    : QWidget(parent), m_source(new ClampedText(sourceLines, this)), m_result(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    QVBoxLayout *before = block(column);
    before->addWidget(new FieldLabel(localized(u"Было"), this));
    m_source->setFont(uiFont(14));
    colour(m_source, toQColor(Theme::text, sourceOpacity));
    m_source->setFullText(source);
    before->addWidget(m_source);

    QVBoxLayout *after = block(column);
    after->addWidget(new FieldLabel(localized(u"Стало"), this));
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setFont(uiFont(17));
    colour(m_result, toQColor(Theme::text));
    // Height-for-width lets the layout give the wrapped result as many lines as its width needs
    // instead of a single line's height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    m_result->setSizePolicy(policy);
    m_result->setText(result);
    after->addWidget(m_result);
}

QString CheckResult::source() const
{
    return m_source->fullText();
}

QString CheckResult::result() const
{
    return m_result->text();
}

// Only the source can change after construction; ClampedText skips the relayout when the text is
// unchanged.
void CheckResult::setSource(const QString &source)
{
    m_source->setFullText(source);
}

} // namespace quorvel::ui
