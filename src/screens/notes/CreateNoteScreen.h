#pragma once

#include "NoteRecords.h"
#include "api/HttpClient.h"
#include "app/AppContext.h"
#include "app/Screen.h"

#include <QColor>
#include <QPointer>
#include <QVariantList>

class NoteWrites;
struct Message;

// A new note: its body, a category, tags (typed, popular or suggested by the service), files
// within the plan's limits, and the service's summary of the body. The note goes out with an empty
// title; its files follow in one upload, and the screen closes with the outcome announced.
class CreateNoteScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY bodyTextChanged)
    Q_PROPERTY(QString tagInput READ tagInput WRITE setTagInput NOTIFY tagInputChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(bool isReadingFiles READ isReadingFiles NOTIFY isReadingFilesChanged)
    Q_PROPERTY(bool canUseAi READ canUseAi NOTIFY canUseAiChanged)
    Q_PROPERTY(double uploadSent READ uploadSent NOTIFY uploadProgressChanged)
    Q_PROPERTY(double uploadTotal READ uploadTotal NOTIFY uploadProgressChanged)
    Q_PROPERTY(QString uploadProgressText READ uploadProgressText NOTIFY uploadProgressChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QVariantList popularTagChips READ popularTagChips CONSTANT)
    Q_PROPERTY(QStringList selectedTags READ selectedTags NOTIFY selectedTagsChanged)
    Q_PROPERTY(QVariantList fileRows READ fileRows NOTIFY selectedFilesChanged)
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
    bool isUploading() const { return m_isUploading; }
    bool isReadingFiles() const { return m_isReadingFiles; }
    // Both AI buttons: a body to work on, and no request of this screen under way.
    bool canUseAi() const { return !m_bodyText.isEmpty() && !m_isBusy; }
    double uploadSent() const { return double(m_uploadSent); }
    double uploadTotal() const { return double(m_uploadTotal); }
    QString uploadProgressText() const;
    QVariantList categoryOptions() const;
    const QList<Category>& categories() const { return m_categories; }
    std::optional<Category> selectedCategory() const;
    int selectedCategoryIndex() const { return m_selectedCategory; }
    QVariantList popularTagChips() const;
    QStringList selectedTags() const { return m_selectedTags; }
    const QList<UploadFile>& selectedFiles() const { return m_selectedFiles; }
    QVariantList fileRows() const;
    const std::optional<Json>& userPlan() const { return m_userPlan; }
    QString storageLimitText() const { return m_storageLimitText; }
    QString fileSizeLimitText() const { return m_fileSizeLimitText; }
    QString limitHint() const;

    Q_INVOKABLE void _loadUserSubscription();
    // -1: "Kategori yok"; otherwise a position in `categories`.
    Q_INVOKABLE void _selectCategory(int index);
    Q_INVOKABLE void _addTag(const QString& text);
    Q_INVOKABLE void _removeTag(const QString& text);
    // Enter in the tag input or its plus control: the input trimmed, then the input cleared.
    Q_INVOKABLE void _submitTagInput();
    Q_INVOKABLE void _addPopularTag(int index);
    Q_INVOKABLE void _pickFiles();
    // Files dropped on the screen, taken exactly as a choice in the file dialog.
    Q_INVOKABLE void _dropFiles(const QList<QUrl>& urls);
    // The outcome of the file dialog (or a drop): read, checked against the limits, then kept.
    void takeChosenFiles(const QStringList& paths, const QString& error);
    Q_INVOKABLE void _removeFile(int index);
    Q_INVOKABLE void _createNote();
    // Sends every chosen file to the new note in one request; `done` runs when it has ended,
    // whatever the outcome, unless the screen has gone by then.
    void _uploadFiles(const Json& noteId, std::function<void()> done);
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _generateTags();
    Q_INVOKABLE void _generateSummary();

    // Rules of the screen, pure.
    enum class MessageStyle { Warning, Error, Success };
    static MessageStyle messageStyle(const QString& text);
    static Message styledMessage(const QString& text);
    static qint64 convertSizeToBytes(const QString& text);
    // The icon of a chosen file by its extension (the text after the last "."); the generic file
    // icon for a name without one.
    static QString _getFileIcon(const QString& extension);
    static QString fileExtension(const QString& fileName);
    static QString storageLimitTextFor(const Json& plan);
    static QString fileSizeLimitTextFor(const Json& plan);
    // The file dialog's filter: the extensions it offers, in order.
    static const QStringList& offeredExtensions();
    static QStringList fileDialogFilters();
    // "Session-ID" for a PHPSESSID cookie: the id's letters, digits, commas and hyphens.
    static std::optional<QByteArray> sessionIdOf(const QString& sessionCookie);

    // The limits of one choice of files, read from the plan (or its defaults).
    struct FileLimits {
        qint64 maxFiles = 2;
        qint64 maxFileBytes = 10 * 1048576LL;
        qint64 maxTotalBytes = 50 * 1048576LL;
    };
    FileLimits fileLimits() const;
    // The checks of a choice in their order: the warning that refuses it, or none.
    struct ChoiceCheck {
        enum Outcome { Accepted, TooMany, FileTooLarge, TotalTooLarge } outcome = Accepted;
        QString message;
    };
    static ChoiceCheck checkChoice(const QList<QPair<QString, qint64>>& files, const FileLimits& limits,
                                   const QString& fileSizeLimitText, const QString& storageLimitText);

signals:
    void bodyTextChanged();
    void tagInputChanged();
    void isBusyChanged();
    void isUploadingChanged();
    void isReadingFilesChanged();
    void canUseAiChanged();
    void uploadProgressChanged();
    void selectedCategoryChanged();
    void selectedTagsChanged();
    void selectedFilesChanged();
    void limitsChanged();

protected:
    void onFirstShown() override;

private:
    void setBusy(bool value);
    void setUploading(bool value);
    void setReadingFiles(bool value);
    void setSelectedFiles(QList<UploadFile> files);
    void applyChoice(const QStringList& paths);
    void onCreateAnswer(const HttpResponse& response);
    void finishCreation();
    void onUploadAnswer(const HttpResponse& response, qsizetype filesSent);
    void setUploadProgress(qint64 sent, qint64 total);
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
    bool m_isUploading = false;
    bool m_isReadingFiles = false;
    int m_selectedCategory = -1;
    QStringList m_selectedTags;
    QList<UploadFile> m_selectedFiles;
    std::optional<Json> m_userPlan;
    QString m_storageLimitText = QStringLiteral("50MB");
    QString m_fileSizeLimitText = QStringLiteral("10MB");
    qint64 m_uploadSent = 0;
    qint64 m_uploadTotal = 0;
};
