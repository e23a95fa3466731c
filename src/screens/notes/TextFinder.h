#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

// Finds a text in a note's document (the editor's, its source view's or the note view's), without
// regard to case: every match is counted and one is current; in an editable document the current
// match or all of them can be replaced, each as one undo step. The matches follow the document's
// changes.
class TextFinder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    // The current match's place in the list, from 0; -1 for none.
    Q_PROPERTY(int current READ current NOTIFY resultsChanged)
    Q_PROPERTY(int matchStart READ matchStart NOTIFY resultsChanged)
    Q_PROPERTY(int matchEnd READ matchEnd NOTIFY resultsChanged)
    // "3 / 12", "Sonuç yok", or empty while nothing is asked.
    Q_PROPERTY(QString countText READ countText NOTIFY resultsChanged)
public:
    explicit TextFinder(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return m_quickDocument; }
    void setDocument(QQuickTextDocument* document);
    // For tests and benchmarks: a document of their own.
    void setTextDocument(QTextDocument* document);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int count() const { return int(m_matches.size()); }
    int current() const { return m_current; }
    int matchStart() const { return m_current >= 0 ? m_matches[m_current] : -1; }
    int matchEnd() const { return m_current >= 0 ? m_matches[m_current] + int(m_query.size()) : -1; }
    QString countText() const;

    // The first match at or after a position becomes current (the cursor's, when the bar opens).
    Q_INVOKABLE void startAt(int position);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // False when there is no current match.
    Q_INVOKABLE bool replaceCurrent(const QString& replacement);
    // How many were replaced.
    Q_INVOKABLE int replaceAll(const QString& replacement);

signals:
    void documentChanged();
    void queryChanged();
    void resultsChanged();

private:
    void attach(QTextDocument* document);
    // Finds every match again; the current one stays the first at or after `from`.
    void search(int from);

    QPointer<QQuickTextDocument> m_quickDocument;
    QPointer<QTextDocument> m_document;
    QString m_query;
    QList<int> m_matches;
    int m_current = -1;
};
