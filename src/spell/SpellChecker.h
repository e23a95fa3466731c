#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Hunspell;
class QThread;
class QJSEngine;
class QQmlEngine;

// Turkish spell checking with Hunspell and the system's dictionary, plus the user's own words: a
// personal dictionary (one word a line, in the program's data folder) and the words ignored for the
// rest of the run. The dictionary loads in the background; until it is there, every word is taken
// as correct. Results are cached by word, so that checking a block again costs little.
//
// One program-wide instance serves every field (QML: the `Spelling` singleton).
class SpellChecker : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Spelling)
    QML_SINGLETON
    // The user's switch in the settings, stored as a preference.
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    // Grows whenever the answer for some word may have changed (the dictionary arrived, a word was
    // added or ignored, checking was turned on or off): bindings that mark words depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    struct Files {
        QString affix;
        QString dictionary;
        QString personal;
    };
    // A word's place in a text: [start, end).
    struct Range {
        int start = 0;
        int end = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    // The system's Turkish dictionary (found among the data folders) and the personal file.
    static Files defaultFiles();

    explicit SpellChecker(Files files, QObject* parent = nullptr);
    ~SpellChecker() override;

    // The program-wide instance: the one set, or one made on first use with the default files.
    static SpellChecker* instance();
    static void setInstance(SpellChecker* checker);
    static SpellChecker* create(QQmlEngine*, QJSEngine*);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool isReady() const { return m_hunspell != nullptr; }
    int revision() const { return m_revision; }
    // Loads the dictionary now, on the calling thread (tests and benchmarks).
    void loadNow();

    // True for a word that is correct, added, ignored, or not checked (checking off, no dictionary).
    bool isCorrect(const QString& word);
    // The words of a text worth checking: runs of letters (with inner apostrophes), leaving out
    // words with digits, single letters, and whatever sits in an e-mail address or a web address.
    static QList<Range> checkableWords(const QString& text);
    // The checkable words of a text that are misspelled, except one ending at `typingAt` (the word
    // being typed is judged once it is left).
    QList<Range> misspelled(const QString& text, int typingAt = -1);

    // For QML: [{start, end}] of the misspelled words.
    Q_INVOKABLE QVariantList misspelledRanges(const QString& text, int typingAt = -1);
    // The checkable word at a position of a text: {start, end, word, misspelled}; empty when none.
    Q_INVOKABLE QVariantMap wordAt(const QString& text, int position);
    Q_INVOKABLE QStringList suggestions(const QString& word, int most = 6);
    // Stores the word in the personal dictionary; false when the file could not be written (the
    // word is still accepted for this run).
    Q_INVOKABLE bool addToDictionary(const QString& word);
    // Takes the word as correct until the program ends.
    Q_INVOKABLE void ignore(const QString& word);

    QString personalFile() const { return m_files.personal; }

signals:
    void enabledChanged();
    void readyChanged();
    void revisionChanged();

private:
    void startLoading();
    void install(Hunspell* hunspell);
    bool checkWithDictionary(const QString& word) const;
    void readPersonal();
    void changed();

    Files m_files;
    bool m_enabled = true;
    std::unique_ptr<Hunspell> m_hunspell;
    QThread* m_loader = nullptr;
    QHash<QString, bool> m_cache;
    QSet<QString> m_personal;
    QSet<QString> m_ignored;
    int m_revision = 0;
};
