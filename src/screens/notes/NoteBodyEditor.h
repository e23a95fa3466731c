#pragma once

#include "body/NoteHtml.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The formatted editing of a note body behind a rich text area: loads the body into the area's
// document, turns every change into the body to send (compact HTML, or plain text while nothing is
// formatted in a note that was plain), and formats the selection from the toolbar and the
// shortcuts. Every change goes through the document, so that undo and redo span them all,
// including a body replaced from outside (the AI summary, the source view).
//
// A body that reads back to what was loaded is sent as it came, byte for byte.
class NoteBodyEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
    // The source view is shown: changes of the body wait there until the formatted view returns.
    Q_PROPERTY(bool sourceMode READ sourceMode WRITE setSourceMode NOTIFY sourceModeChanged)
    // Why the body opened in the source view (it holds what the formatted view cannot carry), or empty.
    Q_PROPERTY(QString sourceNotice READ sourceNotice NOTIFY sourceModeChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY selectionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionChanged)
    // The format at the cursor (or of the selection's first character), for the toolbar.
    Q_PROPERTY(bool bold READ bold NOTIFY formatChanged)
    Q_PROPERTY(bool italic READ italic NOTIFY formatChanged)
    Q_PROPERTY(bool underline READ underline NOTIFY formatChanged)
    Q_PROPERTY(bool strike READ strike NOTIFY formatChanged)
    Q_PROPERTY(bool code READ code NOTIFY formatChanged)
    Q_PROPERTY(QString link READ link NOTIFY formatChanged)
    Q_PROPERTY(int headingLevel READ headingLevel NOTIFY formatChanged)
    Q_PROPERTY(bool bulletList READ bulletList NOTIFY formatChanged)
    Q_PROPERTY(bool numberedList READ numberedList NOTIFY formatChanged)
    Q_PROPERTY(bool quote READ quote NOTIFY formatChanged)
    Q_PROPERTY(bool codeBlock READ codeBlock NOTIFY formatChanged)
    // The left bars of quotes, which the text engine does not draw: {x, y, height} in the document's
    // coordinates, one per run of blocks at each quote level.
    Q_PROPERTY(QVariantList quoteBars READ quoteBars NOTIFY quoteBarsChanged)
public:
    explicit NoteBodyEditor(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return m_quickDocument; }
    void setDocument(QQuickTextDocument* document);
    // For tests and benchmarks: a document of their own.
    void setTextDocument(QTextDocument* document);
    QTextDocument* textDocument() const { return m_document; }

    QString body() const { return m_body; }
    void setBody(const QString& body);
    bool sourceMode() const { return m_sourceMode; }
    void setSourceMode(bool on);
    QString sourceNotice() const { return m_sourceNotice; }
    // The notice for a body holding these parts the formatted view cannot carry.
    static QString sourceNoticeFor(const QStringList& parts);

    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    int selectionStart() const { return m_selectionStart; }
    void setSelectionStart(int position);
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionEnd(int position);
    // All three at once (tests).
    void select(int start, int end);

    bool bold() const
    {
        return notehtml::isBold(currentFormat(), headingLevel() > 0 ? notehtml::BlockKind::Heading
                                                                    : notehtml::BlockKind::Paragraph);
    }
    bool italic() const { return currentFormat().fontItalic(); }
    bool underline() const { return currentFormat().fontUnderline() && link().isEmpty(); }
    bool strike() const { return currentFormat().fontStrikeOut(); }
    bool code() const { return notehtml::isCode(currentFormat()) && !codeBlock(); }
    QString link() const { return notehtml::linkAddress(currentFormat()); }
    int headingLevel() const;
    bool bulletList() const;
    bool numberedList() const;
    bool quote() const;
    bool codeBlock() const;
    QVariantList quoteBars() const { return m_quoteBars; }

    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void toggleUnderline();
    Q_INVOKABLE void toggleStrike();
    Q_INVOKABLE void toggleCode();
    // 1 to 3; the level the blocks already have turns them back into paragraphs.
    Q_INVOKABLE void toggleHeading(int level);
    Q_INVOKABLE void toggleBulletList();
    Q_INVOKABLE void toggleNumberedList();
    Q_INVOKABLE void toggleQuote();
    Q_INVOKABLE void toggleCodeBlock();
    // The address as typed ("ornek.com" becomes https://ornek.com); false when it is not a web or
    // mail address. Without a selection or a link at the cursor, `text` (or, when empty, the
    // address itself) is inserted as the link.
    Q_INVOKABLE bool applyLink(const QString& address, const QString& text = QString());
    // Whether the link asked for now is a new one, inserted with a text of its own.
    Q_INVOKABLE bool linkNeedsText() const;
    // Opens a link of the body in the desktop's browser (or mail program); only web and mail addresses.
    Q_INVOKABLE bool openLink(const QString& address);
    // The editing keys where a note's blocks work as in every desktop editor; true when handled.
    // Enter: a heading ends in a paragraph, an empty list item ends the list.
    Q_INVOKABLE bool enterPressed();
    // Backspace at the start of a list item or a quote lifts it out.
    Q_INVOKABLE bool backspacePressed();
    Q_INVOKABLE void removeLink();
    // The clipboard (or the selection clipboard) at the cursor: its HTML read as a note body is,
    // otherwise its text.
    Q_INVOKABLE void paste(bool selectionClipboard = false);
    // The clipboard's text at the cursor, without any formatting.
    Q_INVOKABLE void pastePlain();
    // Dropped HTML or text at a position.
    Q_INVOKABLE void insertDropped(int position, const QString& html, const QString& text);

    // Typing where a format was chosen without a selection: the text goes in with that format
    // (true); otherwise nothing happens (false) and the text area types as usual.
    Q_INVOKABLE bool typeWithChosenFormat(const QString& text);

    // The address a typed link stands for, or empty.
    static QString normalizedLinkAddress(const QString& typed);

signals:
    void documentChanged();
    void bodyChanged();
    // The user changed the body (not a body set from outside).
    void bodyEdited(const QString& body);
    void sourceModeChanged();
    void selectionChanged();
    void formatChanged();
    void quoteBarsChanged();

private:
    void attach(QTextDocument* document);
    // Replaces the document's text with a body; `undoable` puts it on the undo stack as one step.
    // `asCame`: the body is sent as it came for as long as the document writes what it wrote.
    void load(const QString& body, bool undoable, bool asCame = true);
    void onContentsChange(int position, int removed, int added);
    void updateBody();
    QTextCharFormat currentFormat() const;
    // The selection, or the cursor's place.
    std::pair<int, int> range() const;
    // Changes the characters of the selection; without one, the format of what is typed next.
    void changeChars(const std::function<void(QTextCharFormat&)>& change);
    void changeCharsIn(int start, int end, const std::function<void(QTextCharFormat&)>& change);
    // Changes every block the selection touches.
    void changeBlocks(const std::function<void(QTextCursor&, QTextBlock&)>& change);
    void toggleList(bool ordered);
    // The run of characters around the cursor that link to the same address.
    std::pair<int, int> linkRange() const;
    void insertBody(const QString& html, const QString& text, int start, int end);
    void updateQuoteBars();
    // After an insertion of the editor's own at the text area's cursor, which moved past it.
    void placeCursor(int position);
    // Text typed right after a link is not part of it.
    void unlinkTypedAfterLink(int position, int added);
    // Gives the text just typed a format, in the typing's undo step (the document cannot be changed
    // while it reports a change, so this waits for the next turn of the loop).
    void reformatTyped(int position, int added, const QTextCharFormat& format);

    QPointer<QQuickTextDocument> m_quickDocument;
    QPointer<QTextDocument> m_document;
    QString m_body;
    // Plain text may be written while nothing is formatted: the last body loaded was not HTML.
    bool m_plainAllowed = true;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_sourceMode = false;
    bool m_sourceChanged = false;
    QString m_sourceNotice;
    // The bodies loaded, by what the document writes for them: such a document sends them as they came.
    QHash<QString, QString> m_loadedBodies;
    int m_cursorPosition = 0;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    // The format chosen with no selection, for the text typed next at that place.
    std::optional<QTextCharFormat> m_pendingFormat;
    int m_pendingPosition = -1;
    // Where the key being typed goes in (a change anywhere else is not typing).
    int m_typedAt = -1;
    QVariantList m_quoteBars;
    bool m_quoteBarsDue = false;
};
