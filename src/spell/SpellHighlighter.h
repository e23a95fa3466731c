#pragma once

#include "SpellChecker.h"

#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Underlines the misspelled words of a formatted document as it is edited. Only the blocks an edit
// touched are checked again. A document that arrives whole (a note opened, a body replaced) and a
// change of the words (the dictionary arrived, a word added) are checked block by block in slices of
// a few milliseconds, so that a long note never holds the window for more than a frame.
//
// Words in code, in links and in addresses are not checked; the word being typed is judged once the
// cursor leaves it. The marks live in the layout alone (a property the view draws from), never in
// the text, so that the body sent and the undo steps are what they were.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QQuickTextDocument* textDocument READ quickDocument WRITE setQuickDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    // Blocks wait for their first check.
    Q_PROPERTY(bool checking READ isChecking NOTIFY checkingChanged)
    // The lines under misspelled words, which the view draws (Qt Quick draws an underline only in
    // the text's own colour): {x, y, width} in the document's coordinates, y at the line's baseline.
    // Only those in `viewport` (the document's shown part; all when empty), with a margin.
    Q_PROPERTY(QVariantList marks READ marks NOTIFY marksChanged)
    Q_PROPERTY(QRectF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
public:
    // Checking goes on for this long in one turn of the event loop.
    static constexpr int sliceMilliseconds = 6;
    // An edit of more characters than this is taken as a new document and checked in slices.
    static constexpr int largeEdit = 2000;

    explicit SpellHighlighter(QObject* parent = nullptr);
    ~SpellHighlighter() override;

    QQuickTextDocument* quickDocument() const { return m_quickDocument; }
    void setQuickDocument(QQuickTextDocument* document);
    // Tests and benchmarks: a document of their own, and a checker (else the program's).
    void setTextDocument(QTextDocument* document);
    void setChecker(SpellChecker* checker);

    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    bool isChecking() const { return m_checking; }
    // Runs the slices still to go now.
    void finishNow();
    QVariantList marks() const { return m_marks; }
    QRectF viewport() const { return m_viewport; }
    void setViewport(const QRectF& viewport);
    // Whether a character of the document is marked as misspelled.
    bool isMarked(int position) const;
    // The property that marks a misspelled word in the layout's formats.
    static constexpr int MisspelledProperty = QTextFormat::UserProperty + 40;

    // The checkable word at a position of the document: {start, end, word, misspelled} with
    // document positions; empty in code and links or between words.
    Q_INVOKABLE QVariantMap wordAt(int position);
    // Replaces [start, end) with a word in the format the old one had, as one undo step.
    Q_INVOKABLE void replaceWord(int start, int end, const QString& text);

signals:
    void textDocumentChanged();
    void cursorPositionChanged();
    void checkingChanged();
    void marksChanged();
    void viewportChanged();

protected:
    void highlightBlock(const QString& text) override;

private:
    void attach(QTextDocument* document);
    void onContentsChange(int position, int removed, int added);
    // Every block from this one on waits for its check in slices.
    void restart(int fromBlock = 0);
    void runSlice();
    void setChecking(bool on);
    // The marks follow the layout, once per turn of the event loop however often it changes.
    void marksDue();
    void updateMarks();
    bool isDue(const QTextBlock& block) const;
    // The misspelled words of a block, in its own positions.
    QList<SpellChecker::Range> misspelledIn(const QTextBlock& block, const QString& text) const;
    // Checks a block again outside the text's own changes. Only the layout is told, not those who
    // listen to the document's changes (the editor would write the body again for nothing).
    void recheck(const QTextBlock& block);
    // Whether a block's range [start, end) is code or a link, where words are not checked.
    static bool isExcluded(const QTextBlock& block, int start, int end);

    QPointer<QQuickTextDocument> m_quickDocument;
    QPointer<SpellChecker> m_checker;
    QTextCharFormat m_misspelled;
    QTimer m_slices;
    // Blocks before this one have had their check since the document or the words last changed.
    int m_frontier = 0;
    bool m_checking = false;
    // The characters the last edit wrote: their blocks are checked as the highlighter reaches them.
    int m_editFrom = -1;
    int m_editTo = -1;
    // Where typing left the cursor: the word ending there is not judged yet.
    int m_typedTo = -1;
    int m_cursorPosition = 0;
    QVariantList m_marks;
    QRectF m_viewport;
    bool m_marksDue = false;
};
