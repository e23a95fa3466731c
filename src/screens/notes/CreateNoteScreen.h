#pragma once

#include "NoteFileChoice.h"
#include "api/HttpClient.h"
#include "app/AppContext.h"
#include "app/Screen.h"
#include "model/NoteRecords.h"

#include <QColor>
#include <QPointer>
#include <QVariantList>

class NoteWrites;
struct Message;

// A new note: its body, a category, tags (typed, popular or suggested by the service), files
// within the plan's limits (NoteFileChoice), and the service's summary of the body. The note goes
// out with an empty title once its chosen files are read; the files follow in one upload, and the
// screen closes with the outcome announced. Leaving a note that is not empty asks first.
class CreateNoteScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY bodyTextChanged)
    Q_PROPERTY(QString tagInput READ tagInput WRITE setTagInput NOTIFY tagInputChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool canUseAi READ canUseAi NOTIFY canUseAiChanged)
    Q_PROPERTY(NoteFileChoice* files READ files CONSTANT)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QVariantList popularTagChips READ popularTagChips CONSTANT)
    Q_PROPERTY(QStringList selectedTags READ selectedTags NOTIFY selectedTagsChanged)
    Q_PROPERTY(QString storageLimitText READ storageLimitText NOTIFY limitsChanged)
    Q_PROPERTY(QString fileSizeLimitText READ fileSizeLimitText NOTIFY limitsChanged)
    Q_PROPERTY(QString limitHint READ limitHint NOTIFY limitsChanged)
public:
    CreateNoteScreen(const AppContext& context, QString sessionCookie, QList<Category> categories,
                     QList<Tag> popularTags, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Yeni Not"); }

    QString bodyText() const { return m_bodyText; }
    void setBodyText(const QString& text);
    QString tagInput() const { return m_tagInput; }
    void setTagInput(const QString& text);
    bool isBusy() const { return m_isBusy; }
    // Both AI buttons: a body to work on, and no request of this screen under way.
    bool canUseAi() const { return !m_bodyText.isEmpty() && !m_isBusy; }
    NoteFileChoice* files() { return &m_files; }
    const NoteFileChoice& files() const { return m_files; }
    QVariantList categoryOptions() const;
    const QList<Category>& categories() const { return m_categories; }
    std::optional<Category> selectedCategory() const;
    int selectedCategoryIndex() const { return m_selectedCategory; }
    QVariantList popularTagChips() const;
    QStringList selectedTags() const { return m_selectedTags; }
    const std::optional<Json>& userPlan() const { return m_userPlan; }
    QString storageLimitText() const { return m_files.limits().storageText; }
    QString fileSizeLimitText() const { return m_files.limits().fileSizeText; }
    QString limitHint() const;

    Q_INVOKABLE void _loadUserSubscription();
    // -1: "Kategori yok"; otherwise a position in `categories`.
    Q_INVOKABLE void _selectCategory(int index);
    Q_INVOKABLE void _addTag(const QString& text);
    Q_INVOKABLE void _removeTag(const QString& text);
    // Enter in the tag input or its plus control: the input trimmed, then the input cleared.
    Q_INVOKABLE void _submitTagInput();
    Q_INVOKABLE void _addPopularTag(int index);
    // Waits for files still being read, then sends the note.
    Q_INVOKABLE void _createNote();
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _generateTags();
    Q_INVOKABLE void _generateSummary();

    // Rules of the screen, pure.
    enum class MessageStyle { Warning, Error, Success };
    static MessageStyle messageStyle(const QString& text);
    static Message styledMessage(const QString& text);
    static qint64 convertSizeToBytes(const QString& text);
    static QString storageLimitTextFor(const Json& plan);
    static QString fileSizeLimitTextFor(const Json& plan);
    // The limits of one choice of files read from a plan (ReadError for a plan of the wrong kinds).
    static NoteFileChoice::FileLimits fileLimitsOf(const Json& plan);

    // A note that is not empty any more: a body, tags, a category or files.
    bool hasUnsavedChanges() const override;
    // The creation, or the one under way; false when it cannot start (the screen says why).
    bool saveUnsavedChanges() override;
    bool isCompletingChange() const override;

signals:
    void bodyTextChanged();
    void tagInputChanged();
    void isBusyChanged();
    void canUseAiChanged();
    void selectedCategoryChanged();
    void selectedTagsChanged();
    void limitsChanged();

protected:
    void onFirstShown() override;

private:
    void setBusy(bool value);
    // False when the body is empty (the screen says so). Asked for while an AI request runs, the
    // creation begins once that is answered.
    bool startCreation();
    void beginCreation();
    void sendCreation();
    void onCreateAnswer(const HttpResponse& response);
    // The creation has ended: the screen closes when the note was made, and stays otherwise.
    void endCreation(Change::Outcome outcome);
    // An AI request with the body text as `content`: `onSuccess` gets an answer whose `success` is
    // true (it may throw ReadError); the other outcomes end in their messages.
    void sendAi(const QString& path, const QString& refusal, const QString& errorPrefix,
                std::function<void(const Json&)> onSuccess);

    AppContext m_context;
    const QString m_sessionCookie;
    const QList<Category> m_categories;
    const QList<Tag> m_popularTags;

    QString m_bodyText;
    QString m_tagInput;
    bool m_isBusy = false;
    // From the save control to the end of the upload (set with isBusy, which AI requests set too).
    bool m_creating = false;
    // The creation with its files, as one change: open from the save control to the last upload.
    ChangeToken m_creation;
    int m_selectedCategory = -1;
    QStringList m_selectedTags;
    std::optional<Json> m_userPlan;
    NoteFileChoice m_files;
};
