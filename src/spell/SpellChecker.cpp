/*
 * Checks Turkish text with Hunspell and reports the ranges of misspelled words, with suggestions
 * and a personal word list. The dictionary is read on a separate thread and handed to install() on
 * this object's thread; until then, and while checking is off, every word counts as correct.
 * checkableWords() picks the words out of a text, and isCorrect() asks the cache, the personal and
 * ignored words and then the dictionary. Whatever can alter a verdict has to call changed(), which
 * empties the cache and raises the revision so that users of the checker can check again.
 */
#include "SpellChecker.h"

#include "base/Logging.h"
#include "prefs/AppSettings.h"

#include <hunspell.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

namespace {

// Turns null when the checker is deleted, for instance together with the application object that
// owns it, so instance() cannot hand out a dangling pointer.
QPointer<SpellChecker> g_instance;

// Past this many words the cache starts again: a long session of typing leaves many prefixes.
constexpr qsizetype cacheLimit = 100000;

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

// Marks count too, so a letter written as a base character plus a combining accent does not split
// its word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// A run of non-space characters that is (part of) an e-mail or a web address.
bool isAddress(QStringView chunk)
{
    return chunk.contains(u'@') || chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive);
}

// Gives both apostrophes one form, so "Ali’nin" and "Ali'nin" share a cache entry and match the
// same personal or ignored word.
QString normalized(const QString& word)
{
    QString result = word;
    result.replace(u'\u2019', u'\'');
    return result;
}

// The older spelling with circumflexes ("hâlinde", "kâğıt") is still written; the dictionary knows
// the words without them.
QString withoutCircumflex(QString word)
{
    static const std::pair<char16_t, char16_t> plain[] = {{u'â', u'a'}, {u'Â', u'A'}, {u'î', u'i'},
                                                          {u'Î', u'İ'}, {u'û', u'u'}, {u'Û', u'U'}};
    for (const auto& [marked, bare] : plain)
        word.replace(QChar(marked), QChar(bare));
    return word;
}

// The program's own name, which no dictionary holds.
const QString programName = QStringLiteral("Velmor");

} // namespace

SpellChecker::Files SpellChecker::defaultFiles()
{
    Files files;
    files.affix =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("hunspell/tr_TR.aff"));
    files.dictionary =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("hunspell/tr_TR.dic"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a data folder the path stays empty, and added words then last only as long as this
    // object.
    if (!data.isEmpty())
        files.personal = QDir(data).filePath(QStringLiteral("kisisel-sozluk.txt"));
    return files;
}

SpellChecker::SpellChecker(Files files, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_enabled(AppSettings::spellCheckEnabled())
{
    // Read even while checking is off, because a later setEnabled() starts only the dictionary
    // load.
    readPersonal();
    if (m_enabled)
        startLoading();
}

SpellChecker::~SpellChecker()
{
    // A running load cannot be broken off, so it is waited for. Disconnecting first keeps the
    // finished handler away from this object, and deleting the thread object frees a dictionary
    // that was never installed.
    if (m_loader) {
        m_loader->disconnect(this);
        m_loader->wait();
        delete m_loader;
    }
}

SpellChecker* SpellChecker::instance()
{
    if (!g_instance)
        g_instance = new SpellChecker(defaultFiles(), QCoreApplication::instance());
    return g_instance;
}

void SpellChecker::setInstance(SpellChecker* checker)
{
    g_instance = checker;
}

SpellChecker* SpellChecker::create(QQmlEngine*, QJSEngine*)
{
    SpellChecker* checker = instance();
    // The checker is shared and owned by C++; without this the QML engine could take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(checker, QJSEngine::CppOwnership);
    return checker;
}

void SpellChecker::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    AppSettings::setSpellCheck(on);
    // Switching off keeps a loaded dictionary, so switching on again needs no second read. The
    // verdicts flip at once either way, hence the call of changed() below.
    if (on)
        startLoading();
    emit enabledChanged();
    changed();
}

void SpellChecker::startLoading()
{
    // One load at a time, and none once a dictionary is there. Missing files leave both members
    // unset, so the next switch-on looks for them again.
    if (m_hunspell || m_loader)
        return;
    if (!QFileInfo::exists(m_files.affix) || !QFileInfo::exists(m_files.dictionary)) {
        qCWarning(lcApp) << "Turkish spelling dictionary not found; spell checking is unavailable";
        return;
    }
    // The dictionary takes a few hundred milliseconds to read: a thread of its own reads it, and the
    // result is used on this thread only.
    auto loaded = std::make_shared<std::atomic<Hunspell*>>(nullptr);
    // The thread works on its own copy of the paths and a shared slot for the result, so it never
    // touches this object.
    m_loader = QThread::create([files = m_files, loaded] {
        loaded->store(new Hunspell(QFile::encodeName(files.affix).constData(),
                                   QFile::encodeName(files.dictionary).constData()));
    });
    // The signal comes from the worker thread, so the handler runs as a queued call on this
    // object's thread. exchange() leaves null in the slot, and the destroyed handler below then
    // has nothing to delete.
    connect(m_loader, &QThread::finished, this, [this, loaded] {
        m_loader->deleteLater();
        m_loader = nullptr;
        install(loaded->exchange(nullptr));
    });
    // Whatever the thread made is freed, also when this object went first.
    connect(m_loader, &QObject::destroyed, m_loader, [loaded] { delete loaded->exchange(nullptr); });
    m_loader->start(QThread::LowPriority);
}

void SpellChecker::loadNow()
{
    if (m_loader) {
        // wait() only sees the thread end; its finished handler is still a posted event.
        // Delivering it here makes install() run before the check below, which then finds the
        // dictionary present.
        m_loader->wait();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    if (m_hunspell || !QFileInfo::exists(m_files.affix) || !QFileInfo::exists(m_files.dictionary))
        return;
    install(new Hunspell(QFile::encodeName(m_files.affix).constData(),
                         QFile::encodeName(m_files.dictionary).constData()));
}

void SpellChecker::install(Hunspell* hunspell)
{
    // Takes ownership of the pointer. When a dictionary is already in place, the new one is
    // deleted and the first stays.
    if (!hunspell || m_hunspell) {
        delete hunspell;
        return;
    }
    m_hunspell.reset(hunspell);
    // Words read from the file or added before the dictionary was ready are unknown to Hunspell
    // until now; once added, they can also turn up as suggestions.
    for (const QString& word : std::as_const(m_personal))
        m_hunspell->add(word.toStdString());
    emit readyChanged();
    changed();
}

void SpellChecker::changed()
{
    // Cached verdicts may be wrong after any change, so they go before the signal makes listeners
    // ask again.
    m_cache.clear();
    ++m_revision;
    emit revisionChanged();
}

void SpellChecker::readPersonal()
{
    QFile file(m_files.personal);
    if (m_files.personal.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        // One word per line, blank lines skipped. Words are normalized here because lookups
        // compare the normalized form.
        if (!word.isEmpty())
            m_personal.insert(normalized(word));
    }
}

// Needs a loaded dictionary, which isCorrect() makes sure of. If "kâğıt'ın" is not found as
// written, it is tried again as "kağıt'ın", and if that fails too, its stem "kağıt" decides. The
// recursion goes one level deep at most, since the bare word has no circumflex left to remove.
bool SpellChecker::checkWithDictionary(const QString& word) const
{
    if (m_hunspell->spell(word.toStdString()))
        return true;
    const QString bare = withoutCircumflex(word);
    if (bare != word)
        return checkWithDictionary(bare);
    // A proper noun with a suffix ("Velmor'un") is right when the noun is.
    const qsizetype apostrophe = word.indexOf(u'\'');
    // Above zero means that there is a stem before the apostrophe. The suffix itself is not
    // checked.
    if (apostrophe > 0) {
        const QString stem = word.left(apostrophe);
        return stem == programName || m_personal.contains(stem) || m_ignored.contains(stem) ||
               m_hunspell->spell(stem.toStdString());
    }
    return false;
}

bool SpellChecker::isCorrect(const QString& typed)
{
    // Returns before the cache is touched, so an answer given without a dictionary is never
    // remembered as a verdict.
    if (!m_enabled || !m_hunspell)
        return true;
    const QString word = normalized(typed);
    const auto cached = m_cache.constFind(word);
    if (cached != m_cache.cend())
        return *cached;
    const bool correct = word == programName || m_personal.contains(word) || m_ignored.contains(word) ||
                         checkWithDictionary(word);
    if (m_cache.size() >= cacheLimit)
        m_cache.clear();
    m_cache.insert(word, correct);
    return correct;
}

// Splits at white space first, then into words inside each piece. Ranges include the start and
// exclude the end: "Ali'nin evi, TBMM" gives {0, 7} and {8, 11}, while the comma is skipped and
// TBMM is left out for having no small letter.
QList<SpellChecker::Range> SpellChecker::checkableWords(const QString& text)
{
    QList<Range> words;
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype chunkEnd = i;
        while (chunkEnd < length && !text.at(chunkEnd).isSpace())
            ++chunkEnd;
        const QStringView chunk = QStringView(text).mid(i, chunkEnd - i);
        // The whole piece is skipped; otherwise the parts of an address between its dots and
        // slashes would be checked as words.
        if (isAddress(chunk)) {
            i = chunkEnd;
            continue;
        }
        while (i < chunkEnd) {
            if (!isWordChar(text.at(i))) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            bool digits = false;
            bool lower = false;
            while (i < chunkEnd) {
                const QChar c = text.at(i);
                if (isWordChar(c)) {
                    digits = digits || c.isDigit();
                    lower = lower || c.isLower();
                    ++i;
                } else if (isApostrophe(c) && i + 1 < chunkEnd && text.at(i + 1).isLetter()) {
                    // An apostrophe stays inside the word only when a letter follows in the same
                    // piece. In "ev'" the word ends after the v, so a closing quotation mark is
                    // not taken along.
                    ++i;
                } else {
                    break;
                }
            }
            // Numbers, codes with digits, single letters and words in capitals (abbreviations) are
            // not words the dictionary knows.
            if (!digits && lower && i - start > 1)
                words.append(Range{int(start), int(i)});
        }
    }
    return words;
}

QList<SpellChecker::Range> SpellChecker::misspelled(const QString& text, int typingAt)
{
    QList<Range> wrong;
    if (!m_enabled || !m_hunspell)
        return wrong;
    for (const Range& word : checkableWords(text)) {
        // A word that ends at typingAt is probably still being typed and is left out: in "evi gel"
        // a value of 7 skips "gel", whose range is {4, 7}. A value that matches no word's end,
        // such as -1, leaves none out.
        if (word.end != typingAt && !isCorrect(text.mid(word.start, word.end - word.start)))
            wrong.append(word);
    }
    return wrong;
}

QVariantList SpellChecker::misspelledRanges(const QString& text, int typingAt)
{
    QVariantList ranges;
    // The same ranges as maps with `start` and `end`, a form that QML can read.
    for (const Range& word : misspelled(text, typingAt))
        ranges.append(QVariantMap{{QStringLiteral("start"), word.start}, {QStringLiteral("end"), word.end}});
    return ranges;
}

QVariantMap SpellChecker::wordAt(const QString& text, int position)
{
    for (const Range& range : checkableWords(text)) {
        // The end counts as inside here, so a cursor right after the last letter still finds its
        // word. Two words have at least one character between them, so a position never fits both.
        // No match gives an empty map.
        if (position < range.start || position > range.end)
            continue;
        const QString word = text.mid(range.start, range.end - range.start);
        return {{QStringLiteral("start"), range.start},
                {QStringLiteral("end"), range.end},
                {QStringLiteral("word"), word},
                {QStringLiteral("misspelled"), !isCorrect(word)}};
    }
    return {};
}

QStringList SpellChecker::suggestions(const QString& word, int most)
{
    QStringList result;
    // Does not look at m_enabled: suggestions are available whenever a dictionary is loaded, even
    // with checking off.
    if (!m_hunspell || word.isEmpty())
        return result;
    for (const std::string& suggestion : m_hunspell->suggest(normalized(word).toStdString())) {
        if (result.size() >= most)
            break;
        result.append(QString::fromStdString(suggestion));
    }
    return result;
}

// The result tells whether the word was saved to the file. It can be false although the word
// already counts as correct in this session.
bool SpellChecker::addToDictionary(const QString& typed)
{
    const QString word = normalized(typed).trimmed();
    // White space inside is refused because the file keeps one word per line and checkableWords()
    // never yields a range with a space in it.
    if (word.isEmpty() || word.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    m_personal.insert(word);
    if (m_hunspell)
        m_hunspell->add(word.toStdString());
    changed();
    if (m_files.personal.isEmpty())
        return false;
    // Opening for append creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(m_files.personal).absolutePath());
    QFile file(m_files.personal);
    if (!file.open(QIODevice::Append | QIODevice::Text) || file.write((word + u'\n').toUtf8()) < 0) {
        qCWarning(lcApp) << "Personal dictionary could not be written";
        return false;
    }
    return true;
}

void SpellChecker::ignore(const QString& word)
{
    const QString normal = normalized(word);
    // Ignored words are kept in memory only. A repeated one returns early, so it does not empty
    // the cache or raise the revision for nothing.
    if (normal.isEmpty() || m_ignored.contains(normal))
        return;
    m_ignored.insert(normal);
    changed();
}
