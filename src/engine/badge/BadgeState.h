#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

// What the cursor badge shows; its window redraws on every change.
class BadgeState : public QObject {
    Q_OBJECT
public:
    enum class Kind { recording, processing, done, copied, error };
    Q_ENUM(Kind)

    explicit BadgeState(QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    // The title of the processing mode shown in the pill beside the symbol, verbatim.
    const std::optional<QString> &label() const { return m_label; }
    void setLabel(const std::optional<QString> &label);

    // Counts the badge's appearances; a delayed hide acts only while it still holds the value it saw.
    qint64 appearance() const { return m_appearance; }
    void countAppearance();

    // The pill shows only beside the dot and the arc, whatever label is set.
    bool showsPill() const;

signals:
    void kindChanged();
    void labelChanged();
    void appearanceChanged();

private:
    Kind m_kind = Kind::recording;
    std::optional<QString> m_label;
    qint64 m_appearance = 0;
};

} // namespace quorvel
