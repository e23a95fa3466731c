/*
 * Passes search text between the dialog and its owner through Target's callbacks, keeping no copy
 * and calling none of the three once the owner has gone.
 */
#include "SearchDialog.h"

SearchDialog::SearchDialog(QObject* owner, Target target) : m_owner(owner), m_target(std::move(target)) {}

QUrl SearchDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/SearchDialog.qml"));
}

QString SearchDialog::text() const
{
    return m_owner ? m_target.text() : QString();
}

void SearchDialog::setText(const QString& text)
{
    // Unchanged text stops here, without a callback or signal.
    if (!m_owner || text == m_target.text())
        return;
    m_target.changed(text);
    emit textChanged();
}

void SearchDialog::clear()
{
    if (m_owner)
        m_target.cleared();
    emit textChanged();
    requestClose();
}
