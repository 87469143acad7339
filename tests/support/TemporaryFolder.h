#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// A fresh folder per test for files the code under test writes.
class TemporaryFolder {
public:
    TemporaryFolder() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace quorvel::test
