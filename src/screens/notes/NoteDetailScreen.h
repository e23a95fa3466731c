#pragma once

#include "TransferProgress.h"
#include "api/HttpClient.h"
#include "app/AppContext.h"
#include "app/Screen.h"
#include "model/NoteRecords.h"

#include <QPointer>
#include <QTimer>
#include <QVariantList>

// One note: a read-only view, and an edit form with a manual save and an auto-save three seconds
// after the last change of the title or the body; the form tells whether its changes are saved, and
// leaving it asks about changes that nothing would save. Also the note's files: adding,
// downloading and removing them. It works on the very record the notes home holds.
class NoteWrites;

class NoteDetailScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    // The view, drawn from the record.
    Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY noteChanged)
    Q_PROPERTY(bool notePinned READ notePinned NOTIFY noteChanged)
    Q_PROPERTY(bool hasCategoryChip READ hasCategoryChip NOTIFY noteChanged)
    Q_PROPERTY(QString categoryChipName READ categoryChipName NOTIFY noteChanged)
    Q_PROPERTY(QColor categoryChipColor READ categoryChipColor NOTIFY noteChanged)
    Q_PROPERTY(QStringList noteTags READ noteTags NOTIFY noteChanged)
    Q_PROPERTY(QVariantMap content READ content NOTIFY noteChanged)
    // The edit form.
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY titleTextChanged)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY bodyTextChanged)
    Q_PROPERTY(QString tagInput READ tagInput WRITE setTagInput NOTIFY tagInputChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY categoriesChanged)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY categoriesChanged)
    // The categories could not be loaded: the field keeps the note's own category and says so.
    Q_PROPERTY(bool categoriesUnavailable READ categoriesUnavailable NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList tagList READ tagList NOTIFY tagListChanged)
    Q_PROPERTY(QVariantList attachmentRows READ attachmentRows NOTIFY attachmentsChanged)
    Q_PROPERTY(TransferProgress* download READ download CONSTANT)
    // The file being sent of a round of uploads.
    Q_PROPERTY(TransferProgress* upload READ upload CONSTANT)
    // Whether the form is saved, as the edit form shows it.
    Q_PROPERTY(SaveState saveState READ saveState NOTIFY saveStateChanged)
    Q_PROPERTY(QString saveStateText READ saveStateText NOTIFY saveStateChanged)
    Q_PROPERTY(QColor saveStateColor READ saveStateColor NOTIFY saveStateChanged)
    Q_PROPERTY(QString saveStateIcon READ saveStateIcon NOTIFY saveStateChanged)
public:
    static constexpr int autoSaveDelayMs = 3000;

    // The form against what the service last confirmed: the same, a save on its way, changed, or
    // changed after a refused or failed save.
    enum class SaveState { Saved, Saving, Unsaved, Failed };
    Q_ENUM(SaveState)

    NoteDetailScreen(const AppContext& context, NoteRecord note, QString sessionCookie,
                     QObject* parent = nullptr);
    QUrl qmlSource() const override;
    // The note's title, as the view shows it.
    QString heading() const override { return noteTitle(); }

    const NoteRecord& note() const { return m_note; }
    QString noteTitle() const;
    bool notePinned() const { return notes::isPinnedInEditor(*m_note); }
    bool hasCategoryChip() const;
    QString categoryChipName() const;
    QColor categoryChipColor() const;
    QStringList noteTags() const;
    QVariantMap content() const;

    QString titleText() const { return m_titleText; }
    void setTitleText(const QString& text);
    QString bodyText() const { return m_bodyText; }
    void setBodyText(const QString& text);
    QString tagInput() const { return m_tagInput; }
    void setTagInput(const QString& text);
    bool isEditing() const { return m_isEditing; }
    bool isBusy() const { return m_isBusy; }
    TransferProgress* download() { return &m_download; }
    TransferProgress* upload() { return &m_upload; }
    bool isUploading() const { return m_isUploading; }
    bool isPinned() const { return m_isPinned; }
    const QList<Category>& categories() const { return m_categories; }
    std::optional<Category> selectedCategory() const;
    QVariantList categoryOptions() const;
    int selectedCategoryIndex() const { return m_selectedCategory; }
    bool categoriesUnavailable() const { return m_categoriesUnavailable; }
    QStringList tagList() const { return m_tagList; }
    const QList<Json>& attachmentList() const { return m_attachments; }
    QVariantList attachmentRows() const;
    QString lastSavedTitle() const { return m_lastSavedTitle; }
    QString lastSavedContent() const { return m_lastSavedContent; }
    bool isAutoSavePending() const { return m_autoSaveDue; }
    SaveState saveState() const;
    QString saveStateText() const { return saveStateLook().text; }
    QColor saveStateColor() const { return saveStateLook().color; }
    QString saveStateIcon() const { return saveStateLook().icon; }
    // The reason of the last save's failure; none once a save is sent again or succeeds.
    const std::optional<QString>& saveFailure() const { return m_saveFailure; }

    Q_INVOKABLE void _loadCategories();
    // Change listener of both fields: typing, and equally a move of the cursor or the selection.
    Q_INVOKABLE void _onTextChanged();
    void _autoSave();
    Q_INVOKABLE void _saveNote();
    Q_INVOKABLE void _startEditing();
    Q_INVOKABLE void _togglePin();
    // -1: no category ("Kategori seçin"); otherwise a position in `categories`.
    Q_INVOKABLE void _selectCategory(int index);
    Q_INVOKABLE void _addTag(const QString& text);
    Q_INVOKABLE void _removeTag(const QString& text);

    // The body's view: {"format": "empty" | "html" | "plain", "text": ...}; the HTML is sanitised
    // and carries the view's styles.
    static QVariantMap _buildContent(const QString& text);
    static QStringList _getTagsAsList(const Json* value);

    // The save state's rules.
    static SaveState saveStateFor(bool saving, bool changed, bool failed);
    // How a state is drawn: its text (with the failure's reason), colour and icon.
    struct SaveStateLook {
        QString text;
        QColor color;
        QString icon;
    };
    static SaveStateLook lookOfSaveState(SaveState state, const QString& failure);

    // Files.
    // The icon of a file row by its media type, and its size text (up to gigabytes).
    static QString _getFileIcon(const QString& mimeType);
    static QString _formatFileSize(qint64 bytes);
    Q_INVOKABLE void _pickAndUploadFile();
    // Files dropped on the screen, taken exactly as a choice in the file dialog.
    Q_INVOKABLE void _dropFiles(const QList<QUrl>& urls);
    // The outcome of the file dialog (or a drop): read, then sent one by one.
    void uploadChosenFiles(const QStringList& paths, const QString& error);
    void _uploadSingleFile(const UploadFile& file, std::function<void()> done = {});
    Q_INVOKABLE void _downloadAttachmentAt(int index);
    void _downloadAttachment(const Json& attachment);
    Q_INVOKABLE void _deleteAttachmentAt(int index);
    void _deleteAttachment(const Json& attachmentId, const QString& fileName);

    // Before the window closes: sends the texts now when they differ from the ones last saved.
    void sendPendingWork() override;
    // Changes that leaving would lose: with auto-save off, any change not yet saved; with it on,
    // those that no auto-save is carrying (after a failed one, or a change of the tags, the category
    // or the pin alone).
    bool hasUnsavedChanges() const override;
    // The manual save, or the one already under way; false for empty fields (the screen says so).
    bool saveUnsavedChanges() override;
    void discardUnsavedChanges() override;

    // For tests: the auto-save's delay.
    void setAutoSaveDelayForTesting(int ms) { m_autoSaveTimer->setInterval(ms); }

signals:
    void noteChanged();
    void titleTextChanged();
    void bodyTextChanged();
    void tagInputChanged();
    void isEditingChanged();
    void isBusyChanged();
    void isUploadingChanged();
    void isPinnedChanged();
    void categoriesChanged();
    void tagListChanged();
    void attachmentsChanged();
    void saveStateChanged();

protected:
    void onFirstShown() override;
    void onReleased() override;

private:
    void setBusy(bool value);
    void setUploading(bool value);
    QUrl noteUrl(const QString& suffix = {}) const;
    Json categoryIdValue() const;
    // Position of the note's category in `categories`; -1 for none or no match.
    int findNoteCategory() const;
    // The auto-save's request, with the fields' texts of now.
    void sendAutoSave();
    // The ledger's subject for this note's saves.
    QString savesSubject() const;
    // The latest save sent (auto or manual) is still on its way with the form as it stands.
    bool latestSaveCarriesForm() const;
    // The form as it stands, and as the service last confirmed it.
    struct Form {
        QString title;
        QString body;
        QStringList tags;
        int category = -1;
        bool pinned = false;
        bool operator==(const Form&) const = default;
    };
    Form currentForm() const;
    SaveStateLook saveStateLook() const
    {
        return lookOfSaveState(saveState(), m_saveFailure.value_or(QString()));
    }
    // Starts the manual save; false (with the message line saying why) for two empty fields.
    bool startManualSave();
    // True when the service stored the save.
    bool manualSaveAnswered(const HttpResponse& response, const Form& sent, const Json& categoryId);
    void autoSaveAnswered(const HttpResponse& response, const Form& sent);
    bool formChanged() const { return currentForm() != m_savedForm; }
    // After every change of the form or of a save: announces a new save state.
    void updateSaveState();
    // A save has left, or has been answered (with the reason of its failure, or none).
    void saveSent();
    void saveAnswered(std::optional<QString> failure);
    HttpRequest uploadRequest();
    static void uploadInTurn(NoteWrites& writes, const HttpRequest& base, QPointer<NoteDetailScreen> screen,
                             QList<UploadFile> files);
    static void sendUpload(NoteWrites& writes, const HttpRequest& request, QPointer<NoteDetailScreen> screen,
                           std::function<void()> done);
    void downloadSaved(const QString& path, const QString& folder);
    void downloadFailed(const QString& description);

    AppContext m_context;
    const NoteRecord m_note;
    const QString m_sessionCookie;

    QString m_titleText;
    QString m_bodyText;
    QString m_tagInput;
    bool m_isEditing = false;
    bool m_isBusy = false;
    bool m_isUploading = false;
    bool m_isPinned = false;
    QList<Category> m_categories;
    int m_selectedCategory = -1;
    QStringList m_tagList;
    QList<Json> m_attachments;
    QTimer* m_autoSaveTimer;
    // The timer is running; kept apart from it because closing stops every timer of the screen
    // before the screen sends what was still due.
    bool m_autoSaveDue = false;
    QString m_lastSavedTitle;
    QString m_lastSavedContent;
    bool m_listening = false;
    Form m_savedForm;
    // The latest save handed to the writes, and the form it carries; it may wait its turn.
    std::weak_ptr<Change> m_latestSave;
    Form m_latestSaveForm;
    // The note's category as the service holds it, sent until the user chooses another: a list
    // that could not be loaded never turns it into none.
    Json m_noteCategoryId;
    bool m_categoryChosen = false;
    bool m_categoriesUnavailable = false;
    std::optional<QString> m_saveFailure;
    SaveState m_shownSaveState = SaveState::Saved;
    QString m_shownSaveText;
    TransferProgress m_download{this};
    TransferProgress m_upload{this, TransferProgress::Kind::Upload};
};
